/*
 * Edits a list of discount tiers as rows of three inputs and exposes it as one form value. The row
 * list is the single source: reading the value walks it, and adding, removing or editing a row
 * ends in one signal carrying the whole list. The add and delete buttons also emit edited, which
 * calls from code do not.
 */
#include "app/offers/ui/OfferTiersField.h"

#include "app/i18n/Translator.h"
#include "app/offers/ui/PercentLimit.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

OfferTiersField::OfferTiersField(QWidget *parent) : FormField(QStringLiteral("tiers"), parent)
{
    setLabel(t("Tiers"));
    auto *editor = new QWidget;
    auto *column = new QVBoxLayout(editor);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The rows have their own layout above the button bar, so a new tier lands above "Add Tier".
    m_list = new QVBoxLayout;
    m_list->setSpacing(6);
    column->addLayout(m_list);
    m_add = new QPushButton(KitIcons::icon(QStringLiteral("plus"), UiTheme::colors().primary), t("Add Tier"));
    m_add->setObjectName(QStringLiteral("addTier"));
    m_add->setProperty("variant", "outlined");
    auto *bar = new QHBoxLayout;
    bar->addWidget(m_add);
    bar->addStretch();
    column->addLayout(bar);
    setEditor(editor);
    connect(m_add, &QPushButton::clicked, this, [this] {
        addTier();
        emit edited();
    });
}

QVariant OfferTiersField::value() const
{
    QVariantList tiers;
    for (const Row &row : m_rows)
        tiers << QVariantMap{{"min_quantity", row.minimum->value()},
                             {"discount_type", row.type->value()},
                             {"discount_value", row.value->value()}};
    return tiers;
}

void OfferTiersField::setValue(const QVariant &value)
{
    // Rows are deleted at once, not later, so this must not be called from a signal sent by one of
    // their inputs.
    while (!m_rows.isEmpty()) {
        delete m_rows.takeLast().box;
    }
    for (const QVariant &tier : value.toList())
        addTier(tier.toMap());
    // Each addTier has already signalled, so loading two tiers signals three times; for an empty
    // list this is the only signal.
    changed();
}

void OfferTiersField::addTier(const QVariantMap &tier)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("tierRow"));
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto *minimum = new FormNumber(QStringLiteral("min_quantity"), 3);
    minimum->setLabel(t("Minimum Quantity"));
    minimum->setValue(tier.value("min_quantity"));
    auto *type = new FormSelect(QStringLiteral("discount_type"));
    type->setLabel(t("Discount Kind"));
    type->setOptions({{QStringLiteral("percentage"), t("Percentage"), {}, {}},
                      {QStringLiteral("fixed"), t("Fixed Amount"), {}, {}}});
    const QString kind = tier.value("discount_type").toString();
    // Anything but "fixed", including the missing kind of a new tier, becomes a percentage.
    type->setValue(kind == QLatin1String("fixed") ? kind : QStringLiteral("percentage"));
    auto *amount = new FormNumber(QStringLiteral("discount_value"), 2);
    amount->setLabel(t("Value"));
    amount->setValue(tier.value("discount_value"));
    auto *limit = new PercentLimit(amount, [type] { return type->value().toString() == QLatin1String("percentage"); });
    auto *remove = new QToolButton;
    remove->setObjectName(QStringLiteral("removeTier"));
    remove->setIcon(KitIcons::icon(QStringLiteral("trash"), UiTheme::colors().danger));
    remove->setToolTip(t("Delete"));
    remove->setAutoRaise(true);
    line->addWidget(minimum, 1);
    line->addWidget(type, 1);
    line->addWidget(amount, 1);
    line->addWidget(remove, 0, Qt::AlignBottom);
    m_list->addWidget(box);
    // The inputs are filled before they are connected below, so a half-built row sends no signal
    // through this field.
    m_rows.append({box, minimum, type, amount});

    // Connected before the changed() links: Qt calls slots in connection order, so the limit is
    // refreshed before the new list is sent out.
    connect(type, &FormField::valueChanged, limit, &PercentLimit::refresh);
    for (FormField *field : {static_cast<FormField *>(minimum), static_cast<FormField *>(type), static_cast<FormField *>(amount)})
        connect(field, &FormField::valueChanged, this, &OfferTiersField::changed);
    // The row is found by its box because indexes shift: after the first of three tiers goes, the
    // third sits at index 1.
    connect(remove, &QToolButton::clicked, this, [this, box] {
        for (int i = 0; i < m_rows.size(); ++i) {
            if (m_rows.at(i).box == box) {
                removeTier(i);
                emit edited();
                return;
            }
        }
    });
    changed();
}

void OfferTiersField::removeTier(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    // The row leaves the list now, so the signal below already omits it; the widget goes later
    // because the click may still be running in its own delete button.
    m_rows.takeAt(index).box->deleteLater();
    changed();
}

void OfferTiersField::changed()
{
    emit valueChanged(value());
}
