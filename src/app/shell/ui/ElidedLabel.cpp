/*
 * Keeps the full text in m_full and gives QLabel only the part that fits. refit() does the cutting
 * and runs again when the text, the size, the font or the style changes.
 */
#include "app/shell/ui/ElidedLabel.h"

#include <QEvent>

namespace {
// Long enough for any name a person reads at a glance; the rest goes to the tooltip.
constexpr int kPreferredChars = 40;
}

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setWordWrap(false);
}

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : ElidedLabel(parent)
{
    setText(text);
}

void ElidedLabel::setText(const QString &text)
{
    m_full = text;
    updateGeometry();
    refit();
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("…")) + 2 * margin(), metrics.height() + 2 * margin()};
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int full = metrics.horizontalAdvance(m_full);
    // With an average character of 7 pixels the cap is 280: a 500 pixel text asks for 280 and a
    // 120 pixel one for 120, before margins.
    const int cap = metrics.averageCharWidth() * kPreferredChars;
    const QMargins margins = contentsMargins();
    return {qMin(full, cap) + 2 * margin() + margins.left() + margins.right() + 1,
            metrics.height() + 2 * margin() + margins.top() + margins.bottom()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refit();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        refit();
}

void ElidedLabel::refit()
{
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = room > 0 ? fontMetrics().elidedText(m_full, Qt::ElideRight, room) : m_full;
    // The base setter is called because this class's own would store the shortened text in m_full
    // and call refit() again.
    QLabel::setText(shown);
    setToolTip(shown != m_full ? m_full : QString());
}
