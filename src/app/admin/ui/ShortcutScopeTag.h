#pragma once

#include "app/shell/ui/IconTag.h"

// A small tag for an action's scope: "Everywhere" with a globe in blue for "global", or
// "POS" with a desktop in grey for "pos".
class ShortcutScopeTag : public IconTag
{
    Q_OBJECT

public:
    explicit ShortcutScopeTag(const QString &scope = QStringLiteral("pos"), QWidget *parent = nullptr);
};
