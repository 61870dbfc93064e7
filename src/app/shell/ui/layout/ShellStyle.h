#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

// The style of the frame and the account screens (top bar, menus, side panel, bottom bar,
// auth and onboarding cards), generated from the current theme palette. Set on the root
// widget of those screens, so the application-wide sheet stays the base.
class ShellStyle
{
public:
    static QString sheet();
    static QColor primary();
    static QColor primaryShade(int step);
    static QColor text();
    static QColor muted();
    static QColor card();
    static QColor border();
    static QColor danger() { return {0xef, 0x44, 0x44}; }
    static QColor success() { return {0x22, 0xc5, 0x5e}; }
    static bool dark();
    // Sets a boolean style property and repolishes the widget and its children.
    static void setFlag(QWidget *widget, const char *name, bool value);
    // Aligns a label to the reading start whatever the script of its text (a Latin name in
    // an Arabic screen stays on the right).
    static void alignStart(QLabel *label);
    // Light mode keeps the area behind the page cards at #f7f7f7.
    static QColor ground();
};
