#pragma once

// Registers the report pages and the dashboard with the router.
void registerReportsPages();
