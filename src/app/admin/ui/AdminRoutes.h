#pragma once

// The administration routes: users, roles, branches, digital scales, and the print and
// company settings.
void registerAdminPages();
