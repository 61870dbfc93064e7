#pragma once

// Puts the "Excel" menu (export, template, import) on the product list and the five contact
// pages. Those pages only offer a toolbar seam, so neither has to link the spreadsheet code.
void registerSheetsPages();
