#pragma once

// The operations subsystem's pages and hooks: the shift indicator in the top bar, the
// start-shift prompt in every frame, and the shifts, tables and installment plans pages.
void registerOperationsPages();
