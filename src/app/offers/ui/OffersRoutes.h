#pragma once

// Registers the offers screens with the router (once, before the first boot).
void registerOffersPages();
