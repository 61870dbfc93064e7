/*
 * Edits the pack units of a product as rows of unit, pack size, prices and codes. The widgets
 * themselves hold the state: addRow fills them from a PackUnitRow and rows() reads them back,
 * which is also how a rebuild carries the entries over. A row is laid out as one line under shared
 * headings or, in narrow mode, as a card with a label on each field. Prices typed by hand are
 * marked with an "edited" property, which followPrices passes to the product form rules along with
 * the texts.
 */
#include "app/catalog/ui/PackUnitsSection.h"

#include "app/catalog/ProductFormRules.h"
#include "app/catalog/ui/CardFields.h"
#include "app/catalog/ui/CodeScanAction.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/SelectOption.h"

#include <QComboBox>
#include "app/shell/ui/KitIcons.h"

#include <QDoubleValidator>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used for the pack size as well as the prices. The validator limits typing to 0 to 1e12 with four
// decimals.
QLineEdit *priceEdit(const QString &placeholder, const QString &text)
{
    auto *edit = new QLineEdit(text);
    edit->setPlaceholderText(placeholder);
    auto *validator = new QDoubleValidator(0, 1e12, 4, edit);
    validator->setNotation(QDoubleValidator::StandardNotation);
    // The C locale makes the decimal separator a point whatever the system language is, so "12.5"
    // is typed and read the same everywhere.
    validator->setLocale(QLocale::c());
    edit->setValidator(validator);
    edit->setMinimumWidth(70);
    return edit;
}

// Refills the box and selects the chosen unit again.
void fillUnits(QComboBox *box, const SelectOptions &options, const QVariant &chosen)
{
    box->clear();
    box->addItem(t(QStringLiteral("Select unit")), QVariant());
    for (const SelectOption &option : options)
        box->addItem(option.label, option.value);
    const int at = chosen.isNull() ? 0 : box->findData(chosen);
    // findData returns -1 for a unit that is not among the options, which would leave the box
    // without a selection; qMax turns that into entry 0, "Select unit".
    box->setCurrentIndex(qMax(0, at));
}

} // namespace

PackUnitsSection::PackUnitsSection(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("packUnitsSection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *hint = new QLabel(t(QStringLiteral("Sell or buy this product in larger packs (e.g. 1 carton = 24 pieces). Stock stays in the base unit.")));
    hint->setObjectName(QStringLiteral("dialogSubtitle"));
    hint->setWordWrap(true);
    m_rowsHost = new QWidget;
    auto *rows = new QVBoxLayout(m_rowsHost);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("fieldError"));
    m_error->setStyleSheet(QStringLiteral("color: #ef4444;"));
    m_error->setWordWrap(true);
    m_error->hide();
    auto *add = new QPushButton(t(QStringLiteral("Add Unit")));
    add->setObjectName(QStringLiteral("addUnit"));
    add->setProperty("variant", "outlined");
    add->setIcon(KitIcons::icon(QStringLiteral("plus")));
    connect(add, &QPushButton::clicked, this, [this] { addRow(); });
    layout->addWidget(hint);
    layout->addWidget(m_error);
    m_header = new QWidget;
    auto *titles = new QHBoxLayout(m_header);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(6);
    // The stretch factors 3 and 2 repeat those of layOutLine, which keeps the headings above their
    // editors. The positions matter too, since setColumns addresses the headings by index.
    const QList<QPair<QString, int>> heads{{t(QStringLiteral("Unit")), 3},         {t(QStringLiteral("Pack Size")), 2},
                                           {t(QStringLiteral("Cost Price")), 2},   {t(QStringLiteral("Sale Price")), 2},
                                           {t(QStringLiteral("Wholesale Price")), 2}, {t(QStringLiteral("Barcode")), 2},
                                           {t(QStringLiteral("SKU")), 2}};
    for (const auto &[text, stretch] : heads) {
        auto *label = new QLabel(text);
        label->setObjectName(QStringLiteral("fieldLabel"));
        titles->addWidget(label, stretch);
        m_headers.append(label);
    }
    // Leaves room at the end for the remove button, which has no heading.
    titles->addSpacing(34);
    layout->addWidget(m_header);
    layout->addWidget(m_rowsHost);
    layout->addWidget(add, 0, Qt::AlignLeading);
}

void PackUnitsSection::setUnitOptions(const SelectOptions &options)
{
    m_unitOptions = options;
    // currentData() is read before fillUnits clears the box, so a row keeps its unit if the new
    // options still contain it.
    for (const RowWidgets &row : std::as_const(m_rows))
        fillUnits(row.unit, options, row.unit->currentData());
}

void PackUnitsSection::setColumns(const Columns &columns)
{
    m_columns = columns;
    // Indexes into the headings built in the constructor: 2 cost, 4 wholesale, 5 barcode, 6 SKU.
    // Unit, pack size and sale price are not optional and stay visible.
    m_headers.at(2)->setVisible(columns.cost);
    m_headers.at(4)->setVisible(columns.wholesale);
    m_headers.at(5)->setVisible(columns.barcode);
    m_headers.at(6)->setVisible(columns.sku);
    // A card places only the shown fields, so that hidden ones leave no holes.
    if (m_narrow) {
        rebuild();
        return;
    }
    for (const RowWidgets &row : std::as_const(m_rows))
        applyColumns(row);
}

// Hides cells rather than editors: in a line the cell is the editor itself, in a card it is the
// widget returned by CardFields, so the label goes with it. Hidden editors keep their text, and
// rows() still returns it.
void PackUnitsSection::applyColumns(const RowWidgets &row) const
{
    row.costCell->setVisible(m_columns.cost);
    row.wholesaleCell->setVisible(m_columns.wholesale);
    row.barcodeCell->setVisible(m_columns.barcode);
    row.skuCell->setVisible(m_columns.sku);
}

void PackUnitsSection::setNarrow(bool narrow)
{
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    // Cards label their own fields, so the shared headings are needed only above lines.
    m_header->setVisible(!narrow);
    rebuild();
}

void PackUnitsSection::rebuild()
{
    // The rows keep what was typed, including which prices were typed by hand.
    const QList<PackUnitRow> kept = rows();
    // Deleting a host takes its editors along, so rows() has to be read before this loop.
    // Afterwards m_rows holds dangling pointers until it is cleared.
    for (const RowWidgets &row : std::as_const(m_rows))
        delete row.host;
    m_rows.clear();
    for (const PackUnitRow &row : kept)
        addRow(row);
}

// Besides placing the editors, either layout method has to set the four cell pointers that
// applyColumns uses, which is why the row comes in by non-const reference.
void PackUnitsSection::layOutLine(RowWidgets &row, QWidget *remove)
{
    auto *line = new QHBoxLayout(row.host);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(row.unit, 3);
    for (QLineEdit *edit : {row.factor, row.cost, row.sale, row.wholesale, row.barcode, row.sku})
        line->addWidget(edit, 2);
    line->addWidget(remove, 0);
    row.costCell = row.cost;
    row.wholesaleCell = row.wholesale;
    row.barcodeCell = row.barcode;
    row.skuCell = row.sku;
}

void PackUnitsSection::layOutCard(RowWidgets &row, QWidget *remove)
{
    auto *grid = new QGridLayout(row.host);
    grid->setContentsMargins(12, 10, 12, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    CodeScanAction::attach(row.barcode);
    CodeScanAction::attach(row.sku);
    auto *unitLine = new QHBoxLayout;
    unitLine->setSpacing(8);
    unitLine->addWidget(CardFields::labelled(row.host, t(QStringLiteral("Unit")), row.unit), 1);
    // The remove button is aligned to the bottom to sit beside the unit box and not beside its
    // label.
    unitLine->addWidget(remove, 0, Qt::AlignBottom);
    grid->addLayout(unitLine, 0, 0, 1, 2);
    CardFields fields(row.host, grid, 1);
    fields.add(t(QStringLiteral("Pack Size")), row.factor);
    row.costCell = fields.add(t(QStringLiteral("Cost Price")), row.cost, m_columns.cost);
    fields.add(t(QStringLiteral("Sale Price")), row.sale);
    row.wholesaleCell = fields.add(t(QStringLiteral("Wholesale Price")), row.wholesale, m_columns.wholesale);
    row.barcodeCell = fields.add(t(QStringLiteral("Barcode")), row.barcode, m_columns.barcode);
    row.skuCell = fields.add(t(QStringLiteral("SKU")), row.sku, m_columns.sku);
}

// Builds the widgets of one row from the entry, lays them out for the current mode and appends the
// row. The order of m_rows is the order on screen.
void PackUnitsSection::addRow(const PackUnitRow &entry)
{
    RowWidgets row;
    // A card takes the application's card look (#card); its role names it for callers.
    row.host = m_narrow ? new QFrame : new QWidget;
    row.host->setObjectName(m_narrow ? QStringLiteral("card") : QStringLiteral("packUnitRow"));
    row.host->setProperty("role", m_narrow ? QStringLiteral("packUnitCard") : QStringLiteral("packUnitRow"));
    row.id = entry.id;
    row.unit = new QComboBox;
    row.unit->setObjectName(QStringLiteral("packUnit"));
    fillUnits(row.unit, m_unitOptions, entry.unitId);
    row.factor = priceEdit(t(QStringLiteral("Qty")), entry.factor);
    row.factor->setToolTip(t(QStringLiteral("Pack Size")));
    row.cost = priceEdit(t(QStringLiteral("Cost Price")), entry.costPrice);
    row.sale = priceEdit(t(QStringLiteral("Sale Price")), entry.salePrice);
    row.wholesale = priceEdit(t(QStringLiteral("Wholesale Price")), entry.wholesalePrice);
    row.barcode = new QLineEdit(entry.barcode);
    row.barcode->setPlaceholderText(t(QStringLiteral("Barcode")));
    row.sku = new QLineEdit(entry.sku);
    row.sku->setPlaceholderText(t(QStringLiteral("SKU")));
    // The marks travel with the entry, so a price typed by hand is still known as such after a
    // rebuild.
    row.cost->setProperty("edited", entry.costEdited);
    row.sale->setProperty("edited", entry.saleEdited);
    row.wholesale->setProperty("edited", entry.wholesaleEdited);
    // textEdited fires for typing but not for setText, so prices written by followPrices do not
    // become marked as typed.
    for (QLineEdit *price : {row.cost, row.sale, row.wholesale})
        connect(price, &QLineEdit::textEdited, price, [price] { price->setProperty("edited", true); });
    connect(row.factor, &QLineEdit::textEdited, this, &PackUnitsSection::factorChanged);
    auto *remove = new QToolButton;
    remove->setObjectName(QStringLiteral("removeUnit"));
    remove->setIcon(KitIcons::icon(QStringLiteral("trash")));
    remove->setToolTip(t(QStringLiteral("Delete")));
    if (m_narrow)
        layOutCard(row, remove);
    else
        layOutLine(row, remove);
    QWidget *host = row.host;
    // The row is looked up by its host because its index changes when rows above it are removed,
    // and the local row variable is gone by the time of the click.
    connect(remove, &QToolButton::clicked, this, [this, host] {
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if (m_rows.at(i).host == host) {
                m_rows.removeAt(i);
                break;
            }
        }
        host->hide();
        // The button that sent the click is a child of the host, so deleting the host at once
        // would destroy the sender during its own signal. Hiding it first makes the row vanish
        // right away.
        host->deleteLater();
    });
    // Has to follow the layout step, which sets the cells and gives them a parent; showing an
    // editor without a parent would open it as a window of its own.
    applyColumns(row);
    m_rowsHost->layout()->addWidget(row.host);
    row.host->show();
    m_rows.append(row);
}

void PackUnitsSection::setRows(const QList<PackUnitRow> &rows)
{
    for (const RowWidgets &row : std::as_const(m_rows))
        delete row.host;
    m_rows.clear();
    for (const PackUnitRow &row : rows)
        addRow(row);
    // A message about the former rows no longer applies to the new ones.
    setError({});
}

// Returns the texts as they stand, including half-filled rows and values in hidden columns;
// nothing is checked or converted here.
QList<PackUnitRow> PackUnitsSection::rows() const
{
    QList<PackUnitRow> list;
    for (const RowWidgets &row : m_rows) {
        PackUnitRow entry;
        // The id appears in no widget; it is carried along so that an existing unit can still be
        // matched to its record.
        entry.id = row.id;
        entry.unitId = row.unit->currentData();
        entry.factor = row.factor->text();
        entry.costPrice = row.cost->text();
        entry.salePrice = row.sale->text();
        entry.wholesalePrice = row.wholesale->text();
        entry.barcode = row.barcode->text();
        entry.sku = row.sku->text();
        entry.costEdited = row.cost->property("edited").toBool();
        entry.saleEdited = row.sale->property("edited").toBool();
        entry.wholesaleEdited = row.wholesale->property("edited").toBool();
        list.append(entry);
    }
    return list;
}

// Reads the rows, lets the rule adjust the copy and writes the three prices back by position. The
// editors are reused, so the other fields and the edited marks stay as they were.
void PackUnitsSection::followPrices(const QString &cost, const QString &sale, const QString &wholesale, int digits)
{
    QList<PackUnitRow> entry = rows();
    ProductFormRules::followProductPrices(entry, cost, sale, wholesale, digits);
    for (qsizetype i = 0; i < m_rows.size() && i < entry.size(); ++i) {
        m_rows[i].cost->setText(entry.at(i).costPrice);
        m_rows[i].sale->setText(entry.at(i).salePrice);
        m_rows[i].wholesale->setText(entry.at(i).wholesalePrice);
    }
}

void PackUnitsSection::setError(const QString &message)
{
    m_error->setText(message);
    // An empty message hides the label, so that it takes no space in the layout.
    m_error->setVisible(!message.isEmpty());
}
