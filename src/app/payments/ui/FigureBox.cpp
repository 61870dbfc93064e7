/*
 * Draws a caption over a bold value in a rounded frame. The caption and tint are fixed at
 * construction; the value starts blank until setValue is called.
 */
#include "app/payments/ui/FigureBox.h"

#include <QLabel>
#include <QVBoxLayout>

FigureBox::FigureBox(const QString &caption, const QColor &accent, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("figureBox"));
    // A plain QWidget subclass paints no style sheet background or border without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // The #figureBox selector keeps the frame off the labels inside. An accent of #f59e0b gives
    // that border over rgba(245, 158, 11, 0.10).
    setStyleSheet(accent.isValid()
                      ? QStringLiteral("#figureBox { border: 1px solid %1; border-radius: 8px; background: rgba(%2, %3, %4, 0.10); }")
                            .arg(accent.name())
                            .arg(accent.red())
                            .arg(accent.green())
                            .arg(accent.blue())
                      : QStringLiteral("#figureBox { border: 1px solid palette(midlight); border-radius: 8px; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    auto *title = new QLabel(caption, this);
    title->setStyleSheet(QStringLiteral("color: palette(mid); font-size: 11px;"));
    title->setWordWrap(true);
    m_value = new QLabel(this);
    m_value->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 14px;"));
    layout->addWidget(title);
    layout->addWidget(m_value);
}

void FigureBox::setValue(const QString &text)
{
    m_value->setText(text);
}

QString FigureBox::value() const
{
    return m_value->text();
}
