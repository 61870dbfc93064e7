/*
 * Paints one catalogue design as a checkable button drawn entirely by hand. The constructor copies
 * and translates the design's texts, so the card keeps no reference to the design. heightForWidth
 * adds up the same paddings, gaps and fonts that paintEvent draws with, and textBox holds the
 * shared offset below the icon. A size changed in one has to change in the other, or the hint is
 * cut off.
 */
#include "app/admin/ui/CatalogDesignCard.h"

#include "app/i18n/Translator.h"
#include "app/rules/CatalogDesign.h"
#include "app/shell/ui/layout/MenuIcons.h"
#include "app/shell/ui/layout/ShellStyle.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int Pad = 14;
constexpr int IconBox = 36;

} // namespace

CatalogDesignCard::CatalogDesignCard(const CatalogDesign &design, QWidget *parent)
    : QAbstractButton(parent), m_id(design.id), m_icon(design.icon), m_title(t(design.title)), m_hint(t(design.hint)),
      m_badge(design.isColumnLayout() ? t("{count} Columns", {{"count", design.columns}})
                                      : t("{count} per row", {{"count", design.columns}}))
{
    setObjectName(QStringLiteral("catalogDesign_") + design.id);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(m_title);
}

QSize CatalogDesignCard::sizeHint() const
{
    // 260 is only a preferred width; the height is worked out from it, so a longer hint asks for a
    // taller card.
    return {260, heightForWidth(260)};
}

QRectF CatalogDesignCard::textBox(const QRectF &card) const
{
    // The text starts 14 + 36 + 10 = 60 pixels below the card's top, the 10 being the gap under
    // the icon.
    return card.adjusted(Pad, Pad + IconBox + 10, -Pad, -Pad);
}

int CatalogDesignCard::heightForWidth(int width) const
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics titleMetrics(bold);
    QFont small = font();
    small.setPixelSize(12);
    const QFontMetrics hintMetrics(small);
    // A width of 260 leaves 232 for the text. The floor of 80 keeps a very narrow width, such as
    // 20, from giving a negative wrapping width.
    const int textWidth = qMax(80, width - 2 * Pad);
    // The height of 1000 is only room to wrap in; the result is the height that the wrapped hint
    // really takes.
    const int hint = hintMetrics.boundingRect(QRect(0, 0, textWidth, 1000), Qt::TextWordWrap, m_hint).height();
    // The fixed parts come to 80 pixels, so a title 16 high and a hint 30 high give 126. The 6 is
    // the gap that paintEvent leaves between title and hint.
    return Pad + IconBox + 10 + titleMetrics.height() + 6 + hint + Pad;
}

void CatalogDesignCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool chosen = isChecked();
    const qreal line = chosen ? 2.0 : 1.0;
    // A pen is centred on the path it draws, so the card is inset by half the line: 1 pixel when
    // chosen, 0.5 otherwise. Without this the widget's edge would clip the outer half of the
    // border.
    const QRectF card = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    QColor fill = ShellStyle::card();
    if (chosen) {
        QColor faint = ShellStyle::primary();
        faint.setAlpha(18);
        // The chosen tint is nearly transparent (alpha 18 of 255), so the card's normal colour is
        // laid down first; otherwise the parent's background would show through it.
        painter.setPen(Qt::NoPen);
        painter.setBrush(ShellStyle::card());
        painter.drawRoundedRect(card, 14, 14);
        fill = faint;
    }
    painter.setPen(QPen(chosen ? ShellStyle::primary() : (underMouse() ? ShellStyle::primary() : ShellStyle::border()), line));
    painter.setBrush(fill);
    painter.drawRoundedRect(card, 14, 14);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QColor tone = chosen ? ShellStyle::primary() : ShellStyle::muted();
    QColor soft = tone;
    soft.setAlpha(30);
    // Painter coordinates are not mirrored for right-to-left layouts, so the icon and the badge
    // each pick their side by hand.
    const QRectF iconBox(rtl ? card.right() - Pad - IconBox : card.left() + Pad, card.top() + Pad, IconBox, IconBox);
    painter.setPen(Qt::NoPen);
    painter.setBrush(soft);
    painter.drawRoundedRect(iconBox, 10, 10);
    // The pixmap is 20 logical pixels wide, so stepping back 10 from the centre centres it. The
    // device pixel ratio is passed to keep it sharp on scaled screens.
    painter.drawPixmap(iconBox.center() - QPointF(10, 10), MenuIcons::pixmap(m_icon, tone, 20, devicePixelRatioF()));

    // The badge on the far side of the icon.
    QFont small = font();
    small.setPixelSize(11);
    small.setBold(true);
    const QFontMetrics badgeMetrics(small);
    // The 16 is 8 pixels of room on each side of the text. With a height of 22, the corner radius
    // of 11 makes the ends fully round.
    const qreal badgeWidth = badgeMetrics.horizontalAdvance(m_badge) + 16;
    const QRectF badge(rtl ? card.left() + Pad : card.right() - Pad - badgeWidth, iconBox.center().y() - 11, badgeWidth, 22);
    QColor badgeFill = ShellStyle::primary();
    badgeFill.setAlpha(28);
    painter.setBrush(badgeFill);
    painter.drawRoundedRect(badge, 11, 11);
    painter.setFont(small);
    painter.setPen(ShellStyle::primary());
    painter.drawText(badge, Qt::AlignCenter, m_badge);

    const QRectF text = textBox(card);
    const Qt::Alignment side = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(ShellStyle::text());
    const int titleHeight = QFontMetrics(bold).height();
    painter.drawText(QRectF(text.left(), text.top(), text.width(), titleHeight), side, m_title);
    QFont hint = font();
    hint.setPixelSize(12);
    painter.setFont(hint);
    painter.setPen(ShellStyle::muted());
    painter.drawText(QRectF(text.left(), text.top() + titleHeight + 6, text.width(), text.height() - titleHeight - 6),
                     side | Qt::TextWordWrap, m_hint);
}
