/*
 * Builds the till's buttons in one style, so callers give just an icon name and texts.
 */
#include "app/pos/ui/TillButtons.h"

#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/MenuIcons.h"

#include <QApplication>
#include <QIcon>
#include <QPushButton>
#include <QToolButton>

QIcon TillButtons::icon(const QString &name)
{
    // The kit's icon wins when both sets know the name; the other is drawn as a pixmap at the
    // application's device pixel ratio.
    if (KitIcons::has(name))
        return KitIcons::icon(name, UiTheme::colors().text, 16);
    return QIcon(MenuIcons::pixmap(name, UiTheme::colors().text, 16, qApp->devicePixelRatio()));
}

QPushButton *TillButtons::header(const QString &icon, const QString &text, const QString &tip)
{
    auto *button = new QPushButton(text);
    button->setProperty("variant", "outlined");
    button->setIcon(TillButtons::icon(icon));
    // Header keys may carry an icon and no text, so the tip is what names them; without a tip the
    // text serves.
    button->setToolTip(tip.isEmpty() ? text : tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QToolButton *TillButtons::tool(const QString &icon, const QString &tip)
{
    auto *button = new QToolButton;
    button->setProperty("tool", true);
    button->setIcon(TillButtons::icon(icon));
    button->setToolTip(tip);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}
