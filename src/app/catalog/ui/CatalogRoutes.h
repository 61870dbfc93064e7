#pragma once

// Registers the catalogue's routes with the router (stock-movements.index).
void registerCatalogPages();
