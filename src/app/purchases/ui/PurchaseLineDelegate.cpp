/*
 * Creates, fills and reads back the cell editors of the purchase lines. The model's column decides
 * which editor is made; the other two methods tell editors apart by widget class and by whether a
 * combo box is editable. Units, taxes, numbers and dates travel through the model's EditRole data
 * and setData. A product goes another way: picking one emits productChosen, and the delegate
 * itself writes nothing to the model for it.
 */
#include "app/purchases/ui/PurchaseLineDelegate.h"

#include "app/catalog/ProductLookups.h"
#include "app/core/Clock.h"
#include "app/i18n/Translator.h"
#include "app/purchases/ui/PurchaseLinesModel.h"
#include "app/rules/FigureRule.h"
#include "app/rules/Formatting.h"
#include "app/shell/ui/SearchInput.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTimer>

namespace {

// Null when the index belongs to some other model, a proxy for example; createEditor then falls
// back to the stock editors.
const PurchaseLinesModel *linesOf(const QModelIndex &index)
{
    return qobject_cast<const PurchaseLinesModel *>(index.model());
}

// Fills the picker with the products matching its text, keeping the line's own product.
void searchProducts(QComboBox *box, const QString &text, qint64 ownId, const QString &ownName)
{
    const QSignalBlocker quiet(box);
    box->clear();
    // The line's own product goes first and is skipped among the results, so it is listed once
    // even when the text does not match it. An empty line has no id above 0 and gets no such
    // entry.
    if (ownId > 0)
        box->addItem(ownName, ownId);
    try {
        for (const LookupProduct &product : ProductLookups::searchPurchasableProducts(text)) {
            const qint64 id = product.row.value("id").toLongLong();
            if (id != ownId)
                box->addItem(product.row.text("name"), id);
        }
    } catch (const std::exception &) {
        // A failed search leaves the list as it is; the user types again.
    }
    // Clearing and refilling the box can change the text of its line edit, so the searched text is
    // put back for the user to go on typing.
    box->setEditText(text);
}

} // namespace

QWidget *PurchaseLineDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const PurchaseLinesModel *model = linesOf(index);
    if (!model)
        return QStyledItemDelegate::createEditor(parent, option, index);
    const PurchaseLinesModel::Entry &entry = model->entry(index.row());
    switch (model->columnAt(index.column())) {
    case PurchaseLinesModel::Product: {
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->lineEdit()->setPlaceholderText(t("Search by name, SKU or barcode"));
        SearchInput::limit(box->lineEdit());
        // Each keystroke restarts the 250 ms countdown, so a search runs when typing pauses and
        // not for every letter. As a child of the box, the timer goes away with the editor.
        auto *timer = new QTimer(box);
        timer->setSingleShot(true);
        timer->setInterval(250);
        // Copied for the lambda, because `entry` refers into the model's list, which can change
        // while the editor is open.
        const qint64 ownId = entry.line.productId;
        const QString ownName = entry.productName;
        connect(timer, &QTimer::timeout, box, [box, ownId, ownName] {
            searchProducts(box, box->currentText(), ownId, ownName);
            box->showPopup();
        });
        connect(box->lineEdit(), &QLineEdit::textEdited, timer, qOverload<>(&QTimer::start));
        const int row = index.row();
        // `activated` reports a choice by the user only, so refilling the list does not choose a
        // product.
        connect(box, &QComboBox::activated, box, [this, box, row](int chosen) {
            const qint64 id = box->itemData(chosen).toLongLong();
            if (id > 0)
                emit productChosen(row, id);
        });
        searchProducts(box, QString(), ownId, ownName);
        return box;
    }
    case PurchaseLinesModel::Unit: {
        auto *box = new QComboBox(parent);
        for (int i = 0; i < entry.units.size(); ++i) {
            const LookupUnit &unit = entry.units.at(i);
            // The item data is the index into the line's units, which is what the model's Unit
            // column gives and takes.
            box->addItem(i == 0 ? (unit.unitName.isEmpty() ? t("Base unit") : unit.unitName)
                                : QStringLiteral("%1 × (%2)").arg(unit.unitName, formatQuantity(unit.factor)),
                         i);
        }
        return box;
    }
    case PurchaseLinesModel::Tax: {
        auto *box = new QComboBox(parent);
        // The empty id stands for no tax: setData finds no rate for it and leaves the rate at 0.
        box->addItem(QStringLiteral("-"), QVariant());
        for (const PurchaseLinesModel::TaxRate &rate : model->taxRates())
            box->addItem(rate.label, rate.id);
        return box;
    }
    case PurchaseLinesModel::Quantity:
    case PurchaseLinesModel::UnitCost:
    case PurchaseLinesModel::Discount: {
        auto *spin = new QDoubleSpinBox(parent);
        const bool quantity = model->columnAt(index.column()) == PurchaseLinesModel::Quantity;
        spin->setDecimals(quantity ? 4 : 2);
        // A quantity steps by the line's unit, whole or fractional; money steps by 1.
        spin->setSingleStep(quantity ? model->stepOf(index.row()) : 1);
        spin->setRange(0, quantity ? FigureRule::QuantityLimit : FigureRule::MoneyLimit);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return spin;
    }
    case PurchaseLinesModel::PackingDate:
    case PurchaseLinesModel::ExpiryDate: {
        auto *date = new QDateEdit(parent);
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return date;
    }
    default:
        // The number, total and action columns have no editor, in line with the model's flags.
        return nullptr;
    }
}

void PurchaseLineDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        // Only the product picker is editable, and createEditor has already filled it.
        if (box->isEditable())
            return;
        // A value that is not in the list selects the first entry: the base unit or no tax.
        const int found = box->findData(value);
        box->setCurrentIndex(found < 0 ? 0 : found);
    } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(editor)) {
        spin->setValue(value.toDouble());
    } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
        // A line without a date opens on today, and committing the editor stores that day even if
        // it was not touched.
        date->setDate(value.toDate().isValid() ? value.toDate() : Clock::current().now().toLocalTime().date());
    }
}

void PurchaseLineDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        // The picker's text may be a half-typed search, so it is not written to the line.
        if (!box->isEditable())
            model->setData(index, box->currentData());
    } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(editor)) {
        model->setData(index, spin->value());
    } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
        model->setData(index, date->date());
    }
}
