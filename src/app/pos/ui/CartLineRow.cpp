#include "app/pos/ui/CartLineRow.h"

#include "app/i18n/Translator.h"
#include "app/offers/OfferKinds.h"
#include "app/pos/Cart.h"
#include "app/shell/Formatting.h"
#include "app/shell/StepperRules.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/QuantityStepper.h"
#include "app/shell/ui/UiTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

CartLineRow::CartLineRow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tillCartLine"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);
    m_number = new QLabel;
    m_number->setObjectName(QStringLiteral("tillMuted"));
    m_number->setFixedWidth(22);
    m_number->setAlignment(Qt::AlignCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_name = new QPushButton;
    m_name->setProperty("variant", "text");
    m_name->setObjectName(QStringLiteral("tillLineName"));
    m_name->setToolTip(t("Edit price & discount"));
    m_name->setCursor(Qt::PointingHandCursor);
    m_name->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0; font-weight: 600; color: palette(text); }"));
    m_details = new QLabel;
    m_details->setObjectName(QStringLiteral("tillMuted"));
    m_details->setWordWrap(true);
    texts->addWidget(m_name);
    texts->addWidget(m_details);
    m_stepper = new QuantityStepper;
    m_stepper->setFixedWidth(118);
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("tillFigureValue"));
    m_total->setMinimumWidth(76);
    m_total->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
    m_remove = new QToolButton;
    m_remove->setIcon(KitIcons::icon(QStringLiteral("trash"), UiTheme::colors().danger, 16));
    m_remove->setToolTip(t("Remove"));
    m_remove->setAutoRaise(true);
    row->addWidget(m_number);
    row->addLayout(texts, 1);
    row->addWidget(m_stepper);
    row->addWidget(m_total);
    row->addWidget(m_remove);
    connect(m_name, &QPushButton::clicked, this, [this] { emit editRequested(m_index); });
    connect(m_remove, &QToolButton::clicked, this, [this] { emit removeRequested(m_index); });
    connect(m_stepper, &QuantityStepper::valueChanged, this, [this](double value) { emit quantityChanged(m_index, value); });
}

void CartLineRow::show(const Cart &cart, int index, bool showOfferName)
{
    m_index = index;
    const CartLine &line = cart.lines().at(index);
    m_number->setText(QString::number(index + 1));
    const QString name = offers::lineNameWithOffer(line.productName, line.offerName, showOfferName);
    m_name->setText(fontMetrics().elidedText(name, Qt::ElideRight, std::max(80, m_name->width())));
    m_name->setToolTip(name);
    QStringList details{formatMoney(line.unitPrice)};
    if (line.customerPrice)
        details.append(t("Last price"));
    else if (line.wholesalePrice)
        details.append(t("Wholesale"));
    if (line.unitFactor > 1 && !line.unitShortName.isEmpty())
        details.append(line.unitShortName + QStringLiteral(" ×") + formatQuantity(line.unitFactor));
    if (line.discount > 0)
        details.append(QStringLiteral("− ") + formatMoney(line.discount));
    if (line.offerDiscount > 0)
        details.append(line.offerName + QStringLiteral(" − ") + formatMoney(line.offerDiscount));
    QStringList modifiers;
    for (const CartModifier &modifier : line.modifiers)
        modifiers.append(modifier.name);
    if (!modifiers.isEmpty())
        details.append(modifiers.join(QStringLiteral(" + ")));
    if (line.installmentPlan)
        details.append(line.installmentPlan->name + QStringLiteral(" · ") +
                       t("{n} payments", {{"n", QString::number(line.installmentPlan->items.size())}}));
    m_details->setText(details.join(QStringLiteral(" · ")));
    StepperRules rules;
    rules.min = line.unitIsFraction ? Cart::MIN_FRACTION_QUANTITY : 1.0;
    if (line.allowStock && cart.settings().allowStock) {
        const double left = line.stockQuantity - cart.usedBaseQuantity(line.productId, index);
        rules.max = Cart::maxUnits(left, line.unitFactor, line.unitIsFraction);
    }
    rules.maxFractionDigits = line.unitIsFraction ? 5 : 0;
    rules.step = line.unitIsFraction ? cart.settings().fractionStep : 1.0;
    m_stepper->setRules(rules);
    m_stepper->setValue(line.quantity);
    m_total->setText(formatMoney(cart.lineTotal(line)));
}

void CartLineRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(UiTheme::colors().border);
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}
