/*
 * Picks text, icon and colour for a scope tag: an exact "global" gives the globe variant, and any
 * other value, an empty one included, falls back to POS.
 */
#include "app/admin/ui/ShortcutScopeTag.h"

#include "app/i18n/Translator.h"

namespace {
bool isGlobal(const QString &scope)
{
    return scope == QLatin1String("global");
}
} // namespace

ShortcutScopeTag::ShortcutScopeTag(const QString &scope, QWidget *parent)
    : IconTag(isGlobal(scope) ? t("Everywhere") : t("POS"),
              isGlobal(scope) ? QStringLiteral("globe") : QStringLiteral("desktop"),
              isGlobal(scope) ? QColor(0x3b, 0x82, 0xf6) : QColor(0x71, 0x71, 0x7a), false, parent)
{
    setObjectName(QStringLiteral("shortcutScopeTag"));
}
