/*
 * Holds the lines of the purchase form and presents them as table cells, with edits written back
 * through setData. Two column numberings meet here: Column counts the two date columns, while the
 * view's sections leave them out when dates are off, so columnAt and sectionOf translate between
 * them. Products and units are set through setProduct and setUnit, which also refresh the fields
 * that depend on them. Changed entries end in touch, while inserts and removals emit linesChanged
 * themselves, so a listener that recomputes totals needs only that signal for them.
 */
#include "app/purchases/ui/PurchaseLinesModel.h"

#include "app/catalog/ExpiryDates.h"
#include "app/core/Clock.h"
#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"

#include <QDate>

namespace {

// `own` marks the unit at index 0, the base unit, which is shown without a factor.
QString unitLabel(const LookupUnit &unit, bool own)
{
    if (own)
        return unit.unitName.isEmpty() ? t("Base unit") : unit.unitName;
    return QStringLiteral("%1 × (%2)").arg(unit.unitName, formatQuantity(unit.factor));
}

} // namespace

// A step of 0 or less would make a scan of a fractional unit add nothing, so 1 takes its place.
PurchaseLinesModel::PurchaseLinesModel(bool withDates, double fractionStep, QObject *parent)
    : QAbstractTableModel(parent), m_withDates(withDates), m_fractionStep(fractionStep > 0 ? fractionStep : 1)
{
}

int PurchaseLinesModel::rowCount(const QModelIndex &parent) const
{
    // The lines form a flat table, so a valid parent, being a cell, has no rows below it.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int PurchaseLinesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : (m_withDates ? 11 : 9);
}

PurchaseLinesModel::Column PurchaseLinesModel::columnAt(int section) const
{
    if (m_withDates || section < PackingDate)
        return Column(section);
    // Without dates the later sections skip two columns: section 7 becomes 9, the line total, and
    // section 8 becomes 10, the action cell.
    return Column(section + 2);
}

// The inverse of columnAt; -1 means that the column is not shown.
int PurchaseLinesModel::sectionOf(Column column) const
{
    if (m_withDates || column < PackingDate)
        return column;
    if (column == PackingDate || column == ExpiryDate)
        return -1;
    return column - 2;
}

QString PurchaseLinesModel::taxLabel(const QVariant &id) const
{
    // A null id, or one that is not among the loaded rates, reads as a dash.
    for (const TaxRate &rate : m_taxRates)
        if (!id.isNull() && rate.id.toLongLong() == id.toLongLong())
            return rate.label;
    return QStringLiteral("-");
}

QVariant PurchaseLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Indexed by Column, so the order here must follow the enum and keep the date titles even when
    // dates are off.
    static const char *titles[] = {"#", "Product", "Unit", "Quantity", "Unit Cost", "Discount", "Tax",
                                   "Packing Date", "Expiry Date", "Line Total", ""};
    const Column column = columnAt(section);
    if (column == Remove || column == Number)
        return QString::fromLatin1(titles[column]);
    return t(QString::fromLatin1(titles[column]));
}

Qt::ItemFlags PurchaseLinesModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const Column column = columnAt(index.column());
    const Entry &entry = m_entries.at(index.row());
    // Until a product is chosen only the product cell can be edited; the dates also need a product
    // that allows expiry.
    const bool hasProduct = entry.line.productId > 0;
    switch (column) {
    case Product:
        return flags | Qt::ItemIsEditable;
    case Unit:
    case Quantity:
    case UnitCost:
    case Discount:
    case Tax:
        return hasProduct ? flags | Qt::ItemIsEditable : flags;
    case PackingDate:
    case ExpiryDate:
        return hasProduct && entry.allowExpiry ? flags | Qt::ItemIsEditable : flags;
    default:
        return flags;
    }
}

QVariant PurchaseLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const Entry &entry = m_entries.at(index.row());
    const PurchaseLine &line = entry.line;
    const Column column = columnAt(index.column());
    // Relies on the order of Column: from Quantity on the cells are figures, apart from the tax
    // and the dates.
    if (role == Qt::TextAlignmentRole && column >= Quantity && column != Tax && column != PackingDate && column != ExpiryDate)
        return int(Qt::AlignVCenter | Qt::AlignTrailing);
    // Editors get raw values: the unit as its index, the tax as its id, and a date as a QDate,
    // which is invalid when the line has none.
    if (role == Qt::EditRole) {
        switch (column) {
        case Product: return line.productId > 0 ? QVariant(line.productId) : QVariant();
        case Unit: return entry.unitIndex;
        case Quantity: return line.quantity;
        case UnitCost: return line.unitCost;
        case Discount: return line.discount;
        case Tax: return line.taxRateId;
        case PackingDate: return QDate::fromString(line.packingDate, Qt::ISODate);
        case ExpiryDate: return QDate::fromString(line.expiryDate, Qt::ISODate);
        default: break;
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    const bool hasProduct = line.productId > 0;
    switch (column) {
    case Number: return index.row() + 1;
    case Product: return hasProduct ? entry.productName : t("Select a product");
    case Unit:
        if (!hasProduct || entry.units.isEmpty())
            return QStringLiteral("-");
        return unitLabel(entry.units.value(entry.unitIndex), entry.unitIndex == 0);
    case Quantity: return hasProduct ? formatQuantity(line.quantity) : QString();
    case UnitCost: return hasProduct ? formatMoney(line.unitCost) : QString();
    case Discount: return hasProduct ? formatMoney(line.discount) : QString();
    case Tax: return hasProduct ? taxLabel(line.taxRateId) : QString();
    case PackingDate:
    case ExpiryDate: {
        if (!hasProduct || !entry.allowExpiry)
            return QStringLiteral("—");
        const QString date = column == PackingDate ? line.packingDate : line.expiryDate;
        return date.isEmpty() ? QStringLiteral("—") : date;
    }
    case LineTotal: return hasProduct ? formatMoney(line.net()) : QString();
    case Remove: return {};
    }
    return {};
}

bool PurchaseLinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= m_entries.size())
        return false;
    Entry &entry = m_entries[index.row()];
    PurchaseLine &line = entry.line;
    switch (columnAt(index.column())) {
    // setUnit sends its own change signals, so this returns before the touch below.
    case Unit: setUnit(index.row(), value.toInt()); return true;
    // Negative input becomes 0 here and in the next two cases.
    case Quantity: line.quantity = std::max(0.0, value.toDouble()); break;
    case UnitCost: line.unitCost = std::max(0.0, value.toDouble()); break;
    case Discount: line.discount = std::max(0.0, value.toDouble()); break;
    case Tax: {
        line.taxRateId = value;
        // Reset first, so that a null or unknown id does not keep the rate of the former tax.
        line.taxRate = 0;
        for (const TaxRate &rate : m_taxRates)
            if (!value.isNull() && rate.id.toLongLong() == value.toLongLong())
                line.taxRate = rate.rate;
        break;
    }
    case PackingDate: {
        const QDate packing = value.toDate();
        line.packingDate = packing.isValid() ? packing.toString(Qt::ISODate) : QString();
        // A new packing date replaces the expiry date, one entered by hand included, and clearing
        // it clears both. Editing the expiry date leaves the packing date alone.
        line.expiryDate = packing.isValid() ? ExpiryDates::expiryFrom(packing, entry.expireAfterValue, entry.expireAfterType)
                                            : QString();
        break;
    }
    case ExpiryDate: {
        const QDate expiry = value.toDate();
        line.expiryDate = expiry.isValid() ? expiry.toString(Qt::ISODate) : QString();
        break;
    }
    // A product needs its whole lookup record and not just an id, so it is set through setProduct.
    default: return false;
    }
    touch(index.row());
    return true;
}

// Empty lines are included; totals and hasCountedLine are the ones that filter with counts().
QList<PurchaseLine> PurchaseLinesModel::lines() const
{
    QList<PurchaseLine> lines;
    for (const Entry &entry : m_entries)
        lines.append(entry.line);
    return lines;
}

PurchaseTotals PurchaseLinesModel::totals(double documentDiscount) const
{
    QList<PurchaseLine> counted;
    for (const Entry &entry : m_entries)
        if (entry.line.counts())
            counted.append(entry.line);
    return PurchaseTotals::compute(counted, documentDiscount);
}

bool PurchaseLinesModel::hasCountedLine() const
{
    for (const Entry &entry : m_entries)
        if (entry.line.counts())
            return true;
    return false;
}

void PurchaseLinesModel::appendEmpty(int count)
{
    if (count < 1)
        return;
    // The last row is inclusive, hence the -1: 2 lines added to 5 become rows 5 to 6. Views rely
    // on the list changing only between the begin and end calls.
    beginInsertRows({}, int(m_entries.size()), int(m_entries.size()) + count - 1);
    for (int i = 0; i < count; ++i)
        m_entries.append(Entry());
    endInsertRows();
    // Sent after the insert has ended, so listeners already see the new row count.
    emit linesChanged();
}

void PurchaseLinesModel::removeLine(int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    beginRemoveRows({}, row, row);
    m_entries.removeAt(row);
    endRemoveRows();
    emit linesChanged();
}

void PurchaseLinesModel::dropTrailingEmpty(int count)
{
    // Stops at the last line that has a product, so fewer than `count` lines may go. Each removal
    // sends its own signals.
    for (int i = 0; i < count && !m_entries.isEmpty() && m_entries.last().line.productId <= 0; ++i)
        removeLine(int(m_entries.size()) - 1);
}

// `row` must exist. The entry is stored as given, with no cost, tax or date worked out again.
void PurchaseLinesModel::setEntry(int row, const Entry &entry)
{
    m_entries[row] = entry;
    touch(row);
}

double PurchaseLinesModel::stepOf(int row) const
{
    const Entry &entry = m_entries.at(row);
    // A line without units counts in whole steps.
    const bool fraction = !entry.units.isEmpty() && entry.units.value(entry.unitIndex).unitIsFraction;
    return fraction ? m_fractionStep : 1.0;
}

void PurchaseLinesModel::setProduct(int row, const LookupProduct &product)
{
    // Starting from a fresh entry keeps the former product's discount, unit and dates from
    // carrying over.
    Entry entry;
    entry.line.productId = product.row.value("id").toLongLong();
    entry.productName = product.row.text("name");
    entry.units = product.units;
    // A product without units gets one built from its own fields at its cost price, so setUnit and
    // stepOf find a base unit at index 0.
    if (entry.units.isEmpty())
        entry.units.append(LookupUnit{0, 1, product.row.toDouble("cost_price"), product.row.text("unit_name"),
                                      int(product.row.toInt("unit_is_fraction"))});
    entry.line.unitCost = product.row.toDouble("cost_price");
    entry.line.taxRateId = product.row.value("tax_rate_id");
    for (const TaxRate &rate : m_taxRates)
        if (!entry.line.taxRateId.isNull() && rate.id.toLongLong() == entry.line.taxRateId.toLongLong())
            entry.line.taxRate = rate.rate;
    entry.allowExpiry = m_withDates && product.row.toInt("allow_expiry");
    entry.expireAfterValue = product.row.value("expire_after_value");
    entry.expireAfterType = product.row.text("expire_after_type");
    if (entry.allowExpiry) {
        // Converted to local time first, so the packing date is the day on the user's calendar.
        const QDate today = Clock::current().now().toLocalTime().date();
        entry.line.packingDate = today.toString(Qt::ISODate);
        entry.line.expiryDate = ExpiryDates::expiryFrom(today, entry.expireAfterValue, entry.expireAfterType);
    }
    // Stored before the quantity is set, because stepOf reads the unit from the stored entry. The
    // line then starts at one step: 1 for a whole unit, the fraction step otherwise.
    m_entries[row] = entry;
    m_entries[row].line.quantity = stepOf(row);
    touch(row);
}

void PurchaseLinesModel::setUnit(int row, int unitIndex)
{
    Entry &entry = m_entries[row];
    // An index outside the list leaves the line unchanged and sends no signal.
    if (unitIndex < 0 || unitIndex >= entry.units.size())
        return;
    const LookupUnit &unit = entry.units.at(unitIndex);
    entry.unitIndex = unitIndex;
    // The base unit is kept as a null id, factor 1 and an empty name; only the other units store
    // their own values.
    entry.line.productUnitId = unitIndex == 0 ? QVariant() : QVariant(unit.value);
    entry.line.unitFactor = unitIndex == 0 ? 1.0 : unit.factor;
    entry.line.unitName = unitIndex == 0 ? QString() : unit.unitName;
    // The unit's price replaces the cost, a typed one included. The quantity stays, so 3 pieces
    // switched to boxes of 12 become 3 boxes.
    entry.line.unitCost = unit.price;
    touch(row);
}

// A line is empty while it has no product id above 0; -1 means that there is no such line.
int PurchaseLinesModel::firstEmptyRow() const
{
    for (int row = 0; row < m_entries.size(); ++row)
        if (m_entries.at(row).line.productId <= 0)
            return row;
    return -1;
}

int PurchaseLinesModel::addScanned(const LookupProduct &product)
{
    const qint64 id = product.row.value("id").toLongLong();
    // Only a line in the base unit takes the extra step. On a line in boxes of 12 one step would
    // add 12 pieces, so the scan goes to a line of its own.
    for (int row = 0; row < m_entries.size(); ++row)
        if (m_entries.at(row).line.productId == id && m_entries.at(row).unitIndex == 0) {
            m_entries[row].line.quantity += stepOf(row);
            touch(row);
            return row;
        }
    // An empty line is used up before the table grows, and setProduct gives it a quantity of one
    // step.
    int row = firstEmptyRow();
    if (row < 0) {
        appendEmpty();
        row = int(m_entries.size()) - 1;
    }
    setProduct(row, product);
    return row;
}

void PurchaseLinesModel::touch(int row)
{
    // The whole row is reported, because one edit can alter other cells: a quantity changes the
    // line total, and a unit changes the cost as well.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit linesChanged();
}
