/*
 * Presets an IconTag with translated texts and the theme's primary colour, and sets its visibility
 * once, from the constructor's flag.
 */
#include "app/shell/ui/PerBranchBadge.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/UiTheme.h"

PerBranchBadge::PerBranchBadge(bool branchesOn, QWidget *parent)
    : IconTag(t("Per branch"), QStringLiteral("building"), UiTheme::colors().primary, true, parent)
{
    setObjectName(QStringLiteral("perBranchBadge"));
    setToolTip(t("This setting is configured per branch"));
    setVisible(branchesOn);
}
