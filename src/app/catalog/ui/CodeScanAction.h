#pragma once

class QAction;
class QLineEdit;

// The camera button at the end of a code field in a narrow card (a pack unit's or a variant's
// barcode or SKU): it opens the scanner, and the code read replaces the field's text.
class CodeScanAction
{
public:
    static QAction *attach(QLineEdit *edit);
};
