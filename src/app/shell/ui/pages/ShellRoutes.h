#pragma once

// Registers the page builders of the shell with the router (process-wide, once before the
// first boot): sign-in, registration, password reset, profile, onboarding, the tile menu,
// and a placeholder inside the dashboard frame for every other route that has no page yet.
// A screen registered later for one of those routes replaces its placeholder.
void registerShellPages();
