#include "app/shell/ui/PerBranchBadge.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/UiTheme.h"

PerBranchBadge::PerBranchBadge(bool branchesOn, QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("perBranchBadge"));
    setText(QStringLiteral("\u25A3 ") + t("Per branch"));
    setToolTip(t("This setting is configured per branch"));
    const QColor tone = UiTheme::colors().primary;
    setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 1px 9px;"
                                 " font-size: 11px; font-weight: 600; }")
                      .arg(UiTheme::soft(tone, 0.14).name(), tone.name()));
    setVisible(branchesOn);
}
