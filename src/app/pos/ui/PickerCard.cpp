/*
 * Draws a push button as a card, with its texts held in child labels instead of the button's own
 * text. The constructor lays out all labels once, and the setters then change texts and hide the
 * parts that have nothing to show, so a card can be refilled any number of times.
 */
#include "app/pos/ui/PickerCard.h"

#include "app/rules/Formatting.h"
#include "app/shell/ui/UiTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PickerCard::PickerCard(QWidget *parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("pickerCard"));
    setProperty("variant", "outlined");
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(180, 104);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(2);
    auto *top = new QHBoxLayout;
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("tillFigureValue"));
    m_title->setWordWrap(true);
    m_inCart = new QLabel;
    m_inCart->setObjectName(QStringLiteral("tillBanner"));
    m_inCart->setStyleSheet(QStringLiteral("QLabel { padding: 1px 8px; border-radius: 9px; }"));
    // Hidden until setInCart gets a quantity above 0.
    m_inCart->hide();
    top->addWidget(m_title, 1);
    top->addWidget(m_inCart, 0, Qt::AlignTop);
    column->addLayout(top);
    m_subtitle = new QLabel;
    m_subtitle->setObjectName(QStringLiteral("tillMuted"));
    column->addWidget(m_subtitle);
    column->addStretch();
    auto *bottom = new QHBoxLayout;
    auto *prices = new QVBoxLayout;
    prices->setSpacing(0);
    m_price = new QLabel;
    m_price->setStyleSheet(QStringLiteral("QLabel { font-weight: 700; font-size: 14px; color: %1; }").arg(UiTheme::colors().primary.name()));
    m_struck = new QLabel;
    m_struck->setObjectName(QStringLiteral("tillMuted"));
    QFont struck = m_struck->font();
    struck.setStrikeOut(true);
    m_struck->setFont(struck);
    m_struck->hide();
    prices->addWidget(m_price);
    prices->addWidget(m_struck);
    m_stock = new QLabel;
    m_stock->hide();
    bottom->addLayout(prices, 1);
    bottom->addWidget(m_stock, 0, Qt::AlignBottom);
    column->addLayout(bottom);
    // Mouse events pass through the labels to the button, so the whole card is one click target.
    // The loop has to come last: the labels become children of the card only when their layouts
    // are added to it.
    for (QLabel *label : findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PickerCard::setTexts(const QString &title, const QString &subtitle)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    // The button has no text of its own, so screen readers get the title.
    setAccessibleName(title);
}

// Leaving out the struck price clears and hides one set by an earlier call.
void PickerCard::setPrice(const QString &price, const QString &struck)
{
    m_price->setText(price);
    m_struck->setText(struck);
    m_struck->setVisible(!struck.isEmpty());
}

void PickerCard::setStock(const QString &text, const QColor &color)
{
    m_stock->setText(text);
    m_stock->setVisible(!text.isEmpty());
    // One colour gives both tones: a soft tint behind and a darker shade for the text.
    m_stock->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 9px; padding: 1px 8px; font-weight: 600; font-size: 11px; }")
                               .arg(UiTheme::soft(color, 0.18).name(), color.darker(125).name()));
}

void PickerCard::setInCart(double quantity)
{
    m_inCart->setText(formatQuantity(quantity));
    m_inCart->setVisible(quantity > 0);
}
