#pragma once

// Registers the purchases and purchase returns pages with the router.
void registerPurchasesPages();
