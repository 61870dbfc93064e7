#pragma once

// Calls the page registration of every subsystem's ui library (its `PAGES` function in
// CMake): each registers its route pages and hooks. Called once, after the shell's own pages
// and before the first boot, so a subsystem's page replaces the placeholder of its route.
void registerSubsystemPages();
