/*
 * Builds the offers screens' style sheet from the current theme and sets it on a root widget. The
 * colours are read when the sheet is built, so a later theme change needs another apply.
 */
#include "app/offers/ui/OfferStyle.h"

#include "app/shell/ui/theme/ThemeManager.h"

#include <QLabel>
#include <QWidget>

namespace {

QString rgba(const QColor &color, double alpha)
{
    // Style sheets take alpha as a fraction: red 10, green 20, blue 30 at 0.35 gives "rgba(10, 20,
    // 30, 0.35)".
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

} // namespace

QString OfferStyle::sheet()
{
    const ThemePalette &theme = ThemeManager::current();
    return QStringLiteral("#fieldHint, #mutedText { color: %1; font-size: 12px; }"
                          "#sectionTitle { font-weight: 700; font-size: 14px; color: %2; }"
                          "#chip { background: %3; border: 1px solid %4; border-radius: 13px; }"
                          "#chip QLabel { color: %5; font-weight: 600; }"
                          "#kindTag { background: %6; color: %1; border-radius: 6px; padding: 2px 8px; font-size: 12px; }"
                          "#productRow { border-bottom: 1px solid %7; }"
                          "#resultsState { color: %1; padding: 12px; }")
        .arg(theme.muted().name(), theme.text().name(), rgba(theme.primary(), 0.10), rgba(theme.primary(), 0.35),
             theme.primary().name(), theme.hover().name(), theme.border().name());
}

void OfferStyle::apply(QWidget *root)
{
    root->setStyleSheet(sheet());
}

void OfferStyle::alignStart(QLabel *label)
{
    // AlignAbsolute stops Qt from mirroring the side again in a right-to-left layout; the
    // direction is read now, so set it before calling.
    label->setAlignment((label->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
}
