#pragma once

#include <QString>

class QLabel;
class QWidget;

// The offers screens' own rules over the application sheet (hints, chips, tags, section
// titles), generated from the current theme.
class OfferStyle
{
public:
    static QString sheet();
    // Sets the sheet on a screen's root widget.
    static void apply(QWidget *root);
    // Aligns a label to the reading start whatever its text's own direction.
    static void alignStart(QLabel *label);
};
