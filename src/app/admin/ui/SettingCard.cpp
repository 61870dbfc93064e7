/*
 * Draws one setting as a rounded card and lets the page fill it in. The constructor lays out a
 * head row (tile, then title, hint and note) above a body layout; callers then add badges, a
 * trailing control or body widgets. The card paints its own ground and border in paintEvent() from
 * the highlight and outline state, whose setters just store and call update(). The tile is a
 * pixmap made ahead by paintTile(), so it has to be made again when its state or the style
 * changes.
 */
#include "app/admin/ui/SettingCard.h"

#include "app/shell/ui/layout/MenuIcons.h"
#include "app/shell/ui/layout/ShellStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int TileSize = 40;

QColor amber() { return {0xf5, 0x9e, 0x0b}; }

} // namespace

SettingCard::SettingCard(const QString &cardId, const QString &icon, const QString &title, const QString &hint, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_tile(new QLabel), m_titleRow(new QHBoxLayout), m_head(new QHBoxLayout),
      m_note(new QLabel), m_body(new QVBoxLayout)
{
    setObjectName(cardId);
    // The ground is drawn in paintEvent(), so the style sheet background is switched off for the
    // card itself.
    setAttribute(Qt::WA_StyledBackground, false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(12);
    m_head->setSpacing(14);
    m_tile->setFixedSize(TileSize, TileSize);
    m_tile->setAlignment(Qt::AlignCenter);
    m_head->addWidget(m_tile, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_titleRow->setSpacing(8);
    auto *heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("settingTitle"));
    heading->setWordWrap(true);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPixelSize(14);
    heading->setFont(bold);
    m_titleRow->addWidget(heading, 0);
    // This stretch stays the last item of the title row; addBadge() relies on that.
    m_titleRow->addStretch(1);
    texts->addLayout(m_titleRow);
    if (!hint.isEmpty()) {
        auto *line = new QLabel(hint);
        line->setObjectName(QStringLiteral("sectionSubtitle"));
        line->setWordWrap(true);
        texts->addWidget(line);
    }
    m_note->setObjectName(QStringLiteral("settingNote"));
    m_note->setWordWrap(true);
    m_note->hide();
    texts->addWidget(m_note);
    m_head->addLayout(texts, 1);
    column->addLayout(m_head);
    m_body->setSpacing(10);
    column->addLayout(m_body);
    paintTile();
}

void SettingCard::setTrailing(QWidget *control)
{
    m_head->addWidget(control, 0, Qt::AlignVCenter);
}

void SettingCard::addBadge(QWidget *badge)
{
    // Inserts just before the closing stretch. With heading and stretch the count is 2, so the
    // first badge goes to index 1 and the next to index 2, which keeps them in call order.
    m_titleRow->insertWidget(m_titleRow->count() - 1, badge, 0, Qt::AlignVCenter);
}

void SettingCard::setNote(const QString &text, bool warn)
{
    m_note->setText(text);
    m_note->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg((warn ? amber() : ShellStyle::muted()).name()));
    m_note->setVisible(!text.isEmpty());
}

QString SettingCard::note() const
{
    // isVisible() also needs the ancestors to be shown, so a card on a hidden section reports an
    // empty note even when text is set.
    return m_note->isVisible() ? m_note->text() : QString();
}

void SettingCard::setTileOn(bool on)
{
    if (m_tileOn == on)
        return;
    m_tileOn = on;
    paintTile();
}

void SettingCard::setOutline(const QColor &color)
{
    m_outline = color;
    update();
}

void SettingCard::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void SettingCard::paintTile()
{
    const QColor tone = m_tileOn ? ShellStyle::primary() : ShellStyle::danger();
    // The pixmap is sized in device pixels and drawn in logical ones: at a ratio of 2 it is 80 by
    // 80 pixels, while the painter still works in a 40 by 40 square.
    QPixmap tile(QSize(TileSize, TileSize) * devicePixelRatioF());
    tile.setDevicePixelRatio(devicePixelRatioF());
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor soft = tone;
    soft.setAlpha(36);
    painter.setPen(Qt::NoPen);
    painter.setBrush(soft);
    painter.drawRoundedRect(QRectF(0, 0, TileSize, TileSize), 11, 11);
    const QPixmap glyph = MenuIcons::pixmap(m_icon, tone, 20, devicePixelRatioF());
    // Centres the 20 pixel glyph in the 40 pixel tile, at an offset of 10 on both axes.
    painter.drawPixmap(QPointF((TileSize - 20) / 2.0, (TileSize - 20) / 2.0), glyph);
    painter.end();
    m_tile->setPixmap(tile);
}

void SettingCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool marked = m_highlighted || m_outline.isValid();
    const qreal width = marked ? 2.0 : 1.0;
    // A pen is centred on its path, so the box is pulled in by half the pen width; without it the
    // outer half of the border would be clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setPen(QPen(m_highlighted ? ShellStyle::primary() : (m_outline.isValid() ? m_outline : ShellStyle::border()), width));
    painter.setBrush(ShellStyle::card());
    painter.drawRoundedRect(box, 14, 14);
}

void SettingCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The tile's colours are baked into its pixmap, unlike the card's, which are read at each
    // paint.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        paintTile();
}
