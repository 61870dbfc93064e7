/*
 * Draws a rounded, shadowed button that lies over its parent widget instead of sitting in a
 * layout. It starts hidden and does not follow the parent's size, so the owner has to show it and
 * call place() again after a resize or a change of the bottom bar.
 */
#include "app/pos/ui/FloatingPayButton.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/ThemedSheet.h"
#include "app/shell/ui/UiTheme.h"

#include <QGraphicsDropShadowEffect>

FloatingPayButton::FloatingPayButton(QWidget *frame) : QPushButton(frame)
{
    setObjectName(QStringLiteral("tillFloatingPay"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    ThemedSheet::apply(this, [this] {
        const UiColors &c = UiTheme::colors();
        setIcon(KitIcons::icon(QStringLiteral("check"), c.primaryText, 18));
        return QStringLiteral("#tillFloatingPay { background: %1; color: %2; border: none; border-radius: 24px; "
                              "font-size: 16px; font-weight: 800; padding: 0 20px; }")
            .arg(c.primary.name(), c.primaryText.name());
    });
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 90));
    setGraphicsEffect(shadow);
    // Twice the sheet's 24px radius, so the ends are half circles.
    setFixedHeight(48);
    hide();
}

void FloatingPayButton::setTotal(const QString &money)
{
    setText(t("Pay") + QStringLiteral("  ·  ") + money);
    setAccessibleName(text());
}

void FloatingPayButton::place(int bottomInset)
{
    const QWidget *frame = parentWidget();
    if (!frame)
        return;
    const int gap = bottomInset > 0 ? bottomInset + BAR_GAP : EDGE_GAP;
    // A 400 px wide frame gives 272; a 200 px one would give 72, so the minimum of 120 applies and
    // the side gaps shrink to 40.
    const int w = std::max(120, frame->width() - 2 * SIDE_GAP);
    setGeometry((frame->width() - w) / 2, frame->height() - gap - height(), w, height());
    raise();
}
