#pragma once

#include <QString>

class QIcon;
class QPushButton;
class QToolButton;

// The till's header keys: outlined buttons and checkable tool buttons with the kit's icons
// (else the menu set's), reached by Tab but never taking the scanner's focus by a click.
class TillButtons
{
public:
    static QIcon icon(const QString &name);
    static QPushButton *header(const QString &icon, const QString &text, const QString &tip = {});
    static QToolButton *tool(const QString &icon, const QString &tip);
};
