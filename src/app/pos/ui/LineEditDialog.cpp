/*
 * Edits one cart line through a draft, m_draft, which the fields write to and which
 * applyAndClose() finally puts into the cart. A change runs the same path: the handler updates the
 * draft, then refresh() writes the draft's values and results back to the widgets. m_refreshing
 * marks that second half, so the signals it sets off are not taken for user input. The stock cost
 * depends on the unit and not on the price, so computeStockCost() runs on opening and after a
 * change of unit. Cancel closes the dialog without applying the draft.
 */
#include "app/pos/ui/LineEditDialog.h"

#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/pos/LineOptions.h"
#include "app/pos/SaleLookup.h"
#include "app/pos/TillProductStore.h"
#include "app/pos/TillSession.h"
#include "app/pos/ui/SelectAllOnFocus.h"
#include "app/pos/ui/TillStyle.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/DialogFrame.h"

#include <QButtonGroup>
#include <QEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// Builds a field for amounts from 0 to `max` with two decimals, so negative input is not possible.
// Keyboard tracking reports every valid keystroke, and the totals follow while the user types.
QDoubleSpinBox *numberField(double max)
{
    auto *field = new QDoubleSpinBox;
    field->setDecimals(2);
    field->setRange(0, max);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setMinimumHeight(34);
    field->setKeyboardTracking(true);
    return field;
}


} // namespace

// Builds the rows that the line, the product and the settings call for. Optional widgets such as
// the unit box and the plan preview may not be created, so later code tests them before use.
LineEditDialog::LineEditDialog(TillSession &till, int index, QWidget *parent)
    : QDialog(parent), m_till(till), m_index(index), m_draft(LineEditDraft::open(till.cart(), index))
{
    setObjectName(QStringLiteral("lineEditDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setMinimumWidth(480);
    TillStyle::apply(this);
    // A copy taken on opening; an index outside the cart gives a default line here instead of
    // failing.
    const CartLine line = till.cart().lines().value(index);
    m_productId = line.productId;
    const DialogFrame frame = DialogFrame::build(this, line.productName);
    const SettingStore &settings = till.session().settings();
    auto *form = new QFormLayout;
    form->setSpacing(10);
    form->setLabelAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    auto *selectAll = new SelectAllOnFocus(this);

    // Pack units only when the product has any.
    const qint64 tileId = line.parentId.isNull() ? line.productId : line.parentId.toLongLong();
    const TillProduct *tile = till.products().product(tileId);
    // Units are looked up when the store says there are some, or when it does not know the
    // product. A line with a parent skips the lookup, and m_units stays empty.
    if ((!tile || tile->unitsCount > 0) && line.parentId.isNull())
        if (const std::optional<SaleProduct> product = SaleLookup::findById(line.productId))
            m_units = SaleLookup::loadProductUnits(*product);
    // A single unit leaves nothing to choose, so the row appears from two units on.
    if (m_units.size() > 1) {
        m_unit = new QComboBox;
        for (const SaleUnitOption &unit : m_units) {
            QString text = unit.unitName.isEmpty() ? t("Base unit") : unit.unitName;
            if (unit.unitFactor > 1)
                text += QStringLiteral(" · ") + t("{n} per pack", {{"n", num::shortest(unit.unitFactor)}});
            text += QStringLiteral(" · ") + formatMoney(unit.unitPrice);
            m_unit->addItem(text, unit.isBase() ? QVariant() : QVariant(unit.productUnitId));
        }
        // findData() returns -1 for a unit that is not listed, which becomes the first entry. The
        // signal is connected afterwards, so this first selection does not change the draft.
        m_unit->setCurrentIndex(std::max(0, m_unit->findData(m_draft.unitKey.isNull() ? QVariant() : m_draft.unitKey)));
        form->addRow(t("Unit"), m_unit);
        connect(m_unit, &QComboBox::currentIndexChanged, this, [this](int at) {
            if (m_refreshing || at < 0 || at >= m_units.size())
                return;
            // The unit goes into the draft first, then the cost is worked out for the new pack
            // factor, and only then can refresh() show whether the price is below it.
            m_draft.chooseUnit(m_till.cart(), m_productId, m_units.at(at));
            computeStockCost();
            refresh();
        });
    }

    m_price = numberField(1e12);
    m_price->installEventFilter(selectAll);
    form->addRow(t("Unit Price"), m_price);
    m_belowCost = new QLabel;
    m_belowCost->setObjectName(QStringLiteral("tillCouponError"));
    m_belowCost->setWordWrap(true);
    m_belowCost->hide();
    form->addRow(QString(), m_belowCost);

    auto *discountRow = new QHBoxLayout;
    m_amountKind = new QPushButton(t("Amount"));
    m_percentKind = new QPushButton(QStringLiteral("%"));
    auto *kinds = new QButtonGroup(this);
    for (QPushButton *kind : {m_amountKind, m_percentKind}) {
        kind->setCheckable(true);
        kind->setProperty("choice", true);
        kinds->addButton(kind);
        discountRow->addWidget(kind);
    }
    m_discount = numberField(1e12);
    m_discount->installEventFilter(selectAll);
    discountRow->addWidget(m_discount, 1);
    form->addRow(t("Discount"), discountRow);
    m_discountAmount = new QLabel;
    form->addRow(t("Discount amount"), m_discountAmount);

    const SqlRows &rates = till.products().taxRates();
    if (settings.allowTax() && !rates.isEmpty()) {
        m_tax = new QComboBox;
        m_tax->addItem(t("No tax"), QVariant());
        for (const SqlRow &rate : rates)
            m_tax->addItem(rate.text("name") + QStringLiteral(" (") + num::shortest(rate.toDouble("rate")) + QStringLiteral("%)"),
                           rate.value("id"));
        m_tax->setCurrentIndex(std::max(0, m_tax->findData(m_draft.taxRateId)));
        form->addRow(t("Tax"), m_tax);
        connect(m_tax, &QComboBox::currentIndexChanged, this, [this, &rates](int at) {
            m_draft.taxRateId = m_tax->itemData(at);
            // Entry 0 is "No tax", so the box runs one ahead of the list: entry 2 reads
            // rates.at(1), and entry 0 gives a null id and a rate of 0.
            m_draft.taxRate = at > 0 ? rates.at(at - 1).toDouble("rate") : 0;
            refresh();
        });
    }

    if (settings.allowModifier()) {
        const QList<CartModifier> modifiers = LineOptions::modifiers(line.productId, line.parentId);
        if (!modifiers.isEmpty()) {
            auto *toggles = new QHBoxLayout;
            toggles->setSpacing(6);
            for (const CartModifier &modifier : modifiers) {
                auto *toggle = new QPushButton(modifier.name + QStringLiteral("  ") +
                                               (modifier.price > 0 ? QStringLiteral("+") + formatMoney(modifier.price) : t("Free")));
                toggle->setCheckable(true);
                toggle->setProperty("choice", true);
                // Checked before the signal is connected. The handler passes no state, only
                // "toggle", so a signal from this first setChecked() would switch a modifier the
                // draft already holds.
                toggle->setChecked(m_draft.hasModifier(modifier.id));
                toggles->addWidget(toggle);
                connect(toggle, &QPushButton::toggled, this, [this, modifier] {
                    m_draft.toggleModifier(modifier);
                    refresh();
                });
            }
            toggles->addStretch();
            form->addRow(t("Modifiers"), toggles);
        }
    }

    if (settings.allowInstallmentPlans()) {
        m_plans = LineOptions::installmentPlans(line.productId, line.parentId);
        // Set even if the list turns out empty; with the setting off the draft keeps the value it
        // was opened with.
        m_draft.plansLoaded = true;
        if (!m_plans.isEmpty()) {
            m_plan = new QComboBox;
            m_plan->addItem(t("No installment plan"), QVariant());
            for (const installment::PlanSnapshot &plan : m_plans) {
                QString text = plan.name + QStringLiteral(" · ") + t("{n} payments", {{"n", QString::number(plan.items.size())}});
                if (plan.downPaymentPercent > 0)
                    text += QStringLiteral(" · ") + num::shortest(plan.downPaymentPercent) + QStringLiteral("% ") + t("down");
                m_plan->addItem(text, plan.id);
            }
            m_plan->setCurrentIndex(m_draft.plan ? std::max(0, m_plan->findData(m_draft.plan->id)) : 0);
            form->addRow(t("Installment Plan"), m_plan);
            m_planPreview = new QLabel;
            m_planPreview->setObjectName(QStringLiteral("tillMuted"));
            m_planPreview->setWordWrap(true);
            form->addRow(QString(), m_planPreview);
            connect(m_plan, &QComboBox::currentIndexChanged, this, [this](int at) {
                // Shifted by one for the "No installment plan" entry, which clears the plan. The
                // draft takes a copy of the snapshot.
                m_draft.plan = at > 0 ? std::optional<installment::PlanSnapshot>(m_plans.at(at - 1)) : std::nullopt;
                refresh();
            });
        }
    }

    // Shown for information only: the amount comes from the line as it was on opening, and
    // refresh() does not touch it.
    if (line.offerDiscount > 0)
        form->addRow(line.offerName, new QLabel(QStringLiteral("− ") + formatMoney(line.offerDiscount)));
    m_gross = new QLabel;
    m_gross->setObjectName(QStringLiteral("tillMuted"));
    form->addRow(t("Subtotal"), m_gross);
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("tillTotalValue"));
    form->addRow(t("Total"), m_total);
    frame.body->addLayout(form);

    auto *cancel = new QPushButton(t("Cancel"));
    cancel->setProperty("variant", "outlined");
    auto *done = new QPushButton(t("Done"));
    done->setProperty("variant", "primary");
    // Enter in one of the number fields presses this button.
    done->setDefault(true);
    frame.footer->addStretch();
    frame.footer->addWidget(cancel);
    frame.footer->addWidget(done);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(done, &QPushButton::clicked, this, &LineEditDialog::done_);
    connect(m_price, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (m_refreshing)
            return;
        m_draft.unitPrice = value;
        refresh();
    });
    connect(m_discount, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (m_refreshing)
            return;
        m_draft.discountValue = value;
        refresh();
    });
    // clicked comes from a press and not from setChecked(), so this handler needs no m_refreshing
    // test.
    connect(m_amountKind, &QPushButton::clicked, this, [this] {
        m_draft.switchDiscountMode(QStringLiteral("amount"));
        refresh();
    });
    connect(m_percentKind, &QPushButton::clicked, this, [this] {
        m_draft.switchDiscountMode(QStringLiteral("percent"));
        refresh();
    });
    // Comes after the form is built, because refresh() uses the price, discount and total widgets
    // without a test. The cost goes first so that the warning is right from the start.
    computeStockCost();
    refresh();
    m_price->setFocus();
}

// Works out what the line's quantity costs from stock in the chosen unit. Two packs of 12 are
// passed on as quantity 2 with factor 12.
void LineEditDialog::computeStockCost()
{
    // Cleared first, so an early return or a failed costing leaves no cost rather than the one of
    // the previous unit.
    m_draft.stockCost.reset();
    const Cart &cart = m_till.cart();
    if (m_index < 0 || m_index >= cart.lines().size() || !cart.settings().allowStock)
        return;
    const CartLine &line = cart.lines().at(m_index);
    if (!line.allowStock)
        return;
    double factor = line.unitFactor;
    // Without a unit box the line's own factor stands. The lower bound keeps a factor of zero or
    // less out of the costing.
    if (const std::optional<SaleUnitOption> unit = chosenUnitOption())
        factor = std::max(1e-9, unit->unitFactor);
    if (const std::optional<CostedSale> costed = cart.settings().cost({{line.productId, line.productType, line.quantity, factor}}))
        m_draft.stockCost = cart.settings().roundMoney(costed->total);
}

// An empty result means that there is no unit to choose; picking the base unit still returns that
// unit's option.
std::optional<SaleUnitOption> LineEditDialog::chosenUnitOption() const
{
    if (!m_unit || m_unit->currentIndex() < 0 || m_unit->currentIndex() >= m_units.size())
        return std::nullopt;
    return m_units.at(m_unit->currentIndex());
}

// Shows the draft in the widgets. The price field rounds to two decimals, so a draft price of
// 1.3333 appears as 1.33; the guard keeps that rounded value from being written back to the draft.
void LineEditDialog::refresh()
{
    m_refreshing = true;
    const bool percent = m_draft.discountMode == QLatin1String("percent");
    // The two buttons form an exclusive group, where checking one unchecks the other, so the pair
    // ends up right in either direction.
    m_amountKind->setChecked(!percent);
    m_percentKind->setChecked(percent);
    m_price->setValue(m_draft.unitPrice);
    // The limit must be set before the value, which is clamped to it. After a switch from percent
    // to an amount of 150, the old limit of 100 would cut the figure shown.
    m_discount->setMaximum(percent ? 100 : std::max(0.0, m_draft.gross()));
    m_discount->setSuffix(percent ? QStringLiteral(" %") : QString());
    m_discount->setValue(m_draft.discountValue);
    m_discountAmount->setText(formatMoney(m_draft.discountAmount()));
    m_gross->setText(formatMoney(m_draft.gross()));
    m_total->setText(formatMoney(m_draft.total()));
    m_belowCost->setVisible(m_draft.belowCost());
    if (m_draft.stockCost)
        m_belowCost->setText(t("The price is below what this stock cost. Total cost: {cost}", {{"cost", formatMoney(*m_draft.stockCost)}}));
    if (m_planPreview) {
        QStringList parts;
        if (m_draft.plan) {
            // The plan is worked out on the draft's net() and rounded by the cart's own money
            // rule, so the preview follows changes of price, discount and unit.
            const installment::Amounts amounts = installment::installmentAmounts(
                *m_draft.plan, m_draft.net(), [this](double v) { return m_till.cart().settings().roundMoney(v); });
            if (amounts.downPayment > 0)
                parts.append(t("Down Payment") + QStringLiteral(" (") + num::shortest(amounts.downPaymentPercent) + QStringLiteral("%) ") +
                             formatMoney(amounts.downPayment));
            if (amounts.interestAmount > 0)
                parts.append(t("Interest") + QStringLiteral(" (") + num::shortest(amounts.interestPercent) + QStringLiteral("%) ") +
                             formatMoney(amounts.interestAmount));
            parts.append(t("Plan Total") + QStringLiteral(" ") + formatMoney(amounts.total));
            if (!m_draft.plan->notes.isEmpty())
                parts.append(m_draft.plan->notes);
        }
        m_planPreview->setText(parts.join(QStringLiteral("\n")));
        // Without a plan there are no parts, and the label is hidden instead of leaving a blank
        // row.
        m_planPreview->setVisible(!parts.isEmpty());
    }
    m_refreshing = false;
}

// Handles the "Done" button and is separate from QDialog::done(int). A price below the stock cost
// needs a confirmation first; without it the dialog stays open with the draft as it is.
void LineEditDialog::done_()
{
    if (!m_draft.belowCost()) {
        applyAndClose();
        return;
    }
    ConfirmOptions options;
    options.header = t("Below stock cost");
    // The cost is read without a test, so belowCost() may be true only while stockCost is set.
    options.message = t("The price is below what this stock cost. Total cost: {cost}", {{"cost", formatMoney(*m_draft.stockCost)}});
    options.acceptLabel = t("Continue anyway");
    options.icon = QStringLiteral("exclamation-triangle");
    ConfirmDialog::ask(this, options, [this] { applyAndClose(); });
}

// Writes the draft to the line at m_index, so that index must still name the line the dialog was
// opened for. The session is told only after the cart has changed, and accept() comes last because
// closing also deletes the dialog.
void LineEditDialog::applyAndClose()
{
    m_draft.apply(m_till.cart(), m_index, chosenUnitOption());
    m_till.cartEdited();
    accept();
}
