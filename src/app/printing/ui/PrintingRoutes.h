#pragma once

// The printing routes: the category printers page.
void registerPrintingPages();
