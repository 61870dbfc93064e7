#pragma once

// Registers the representatives page.
void registerRepresentativesPages();
