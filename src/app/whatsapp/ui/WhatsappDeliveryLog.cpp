/*
 * Builds the table over the store's log and the two filters above it. Column lambdas turn each row
 * into display text, with "-" for missing values, while two delegates paint the status and error
 * cells. Filter edits go into the log store, and its filtersChanged signal brings the stored
 * values back into the fields, so the store holds the filter state. Resend passes the row to
 * WhatsappStore, which also tells whether that sale is already being sent.
 */
#include "app/whatsapp/ui/WhatsappDeliveryLog.h"

#include "app/data/DocumentNumbers.h"
#include "app/data/WhatsappMessageStatus.h"
#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/FormDateRange.h"
#include "app/shell/ui/FormSelect.h"
#include "app/whatsapp/WhatsappLogStore.h"
#include "app/whatsapp/WhatsappStore.h"
#include "app/whatsapp/WhatsappTags.h"
#include "app/whatsapp/ui/WhatsappErrorDelegate.h"
#include "app/whatsapp/ui/WhatsappStatusDelegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// SQL NULL converts to an empty string, so NULL and "" both show "-". Other values come back as
// text, e.g. the number 3 as "3". WhatsappErrorDelegate compares against this same dash to pick
// its colour.
QVariant orDash(const QVariant &value)
{
    const QString text = value.toString();
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// The business name stands in when the customer name is NULL or empty. With both missing the
// result is empty, which orDash() then turns into "-".
QString customerOf(const SqlRow &row)
{
    const QString name = row.value(QStringLiteral("customer_name")).toString();
    return name.isEmpty() ? row.value(QStringLiteral("customer_business_name")).toString() : name;
}

// NULL and empty stamps are caught before formatting, and value_or() gives the same dash for a
// value that formatDateTime() cannot format.
QVariant when(const QVariant &value)
{
    return value.isNull() || value.toString().isEmpty() ? QVariant(QStringLiteral("-")) : QVariant(formatDateTime(value).value_or(QStringLiteral("-")));
}

} // namespace

WhatsappDeliveryLog::WhatsappDeliveryLog(WhatsappStore &store, bool branchesOn, QWidget *parent)
    : QWidget(parent), m_store(store), m_table(new DataTable(&store.log(), this))
{
    setObjectName(QStringLiteral("sectionCard"));
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(10);
    auto *title = new QLabel(t(QStringLiteral("Delivery Log")), this);
    title->setObjectName(QStringLiteral("sectionTitle"));
    column->addWidget(title);
    column->addWidget(m_table, 1);

    DataTableColumn invoice = DataTableColumn::make(t(QStringLiteral("Invoice")), {}, DataTableColumn::Kind::Name);
    // A NULL invoice number has to be caught here so that the formatter is not asked to format it.
    invoice.value = [](const SqlRow &row) {
        const QVariant number = row.value(QStringLiteral("invoice_number"));
        return number.isNull() ? QVariant(QStringLiteral("-")) : QVariant(numbering::formatInvoiceNumber(number));
    };
    m_table->addColumn(invoice);
    if (branchesOn)
        m_table->addColumn(t(QStringLiteral("Branch")), [](const SqlRow &row) { return orDash(row.value(QStringLiteral("branch_name"))); });
    m_table->addColumn(t(QStringLiteral("Customer")), [](const SqlRow &row) { return orDash(customerOf(row)); });
    m_table->addColumn(t(QStringLiteral("Phone")), [](const SqlRow &row) { return orDash(row.value(QStringLiteral("phone"))); });
    // Must follow the order of the addColumn() calls. With branches: Invoice 0, Branch 1, Customer
    // 2, Phone 3, Status 4. Without them Status moves to 3. A column added before Status means
    // changing both numbers.
    const int statusColumn = branchesOn ? 4 : 3;
    m_table->addColumn(t(QStringLiteral("Status")), [](const SqlRow &row) {
        return t(WhatsappTag::messageStatus(row.value(QStringLiteral("status")).toString()).key);
    });
    DataTableColumn error = DataTableColumn::make(t(QStringLiteral("Error")), {});
    error.value = [](const SqlRow &row) { return orDash(row.value(QStringLiteral("error"))); };
    error.width = 200;
    m_table->addColumn(error);
    DataTableColumn attempts = DataTableColumn::make(t(QStringLiteral("Attempts")), {}, DataTableColumn::Kind::Number);
    attempts.value = [](const SqlRow &row) { return row.toInt(QStringLiteral("attempts")); };
    attempts.width = 90;
    m_table->addColumn(attempts);
    for (const auto &[heading, field] : {std::pair{"Sent At", "sent_at"}, std::pair{"Created At", "created_at"}}) {
        DataTableColumn stamp = DataTableColumn::make(t(QString::fromLatin1(heading)), {});
        // The lambda is called long after this loop has ended, so it captures its own copy of the
        // field name.
        const QString name = QString::fromLatin1(field);
        stamp.value = [name](const SqlRow &row) { return when(row.value(name)); };
        stamp.width = 170;
        m_table->addColumn(stamp);
    }

    WhatsappLogStore &log = store.log();
    // The cell's text is already translated, so the severity is looked up from the raw status in
    // the log's row. An index past the end of the data yields an empty status instead of an
    // out-of-range read. The view does not take ownership of a delegate, hence the view as its
    // parent.
    m_table->view()->setItemDelegateForColumn(statusColumn, new WhatsappStatusDelegate(
                                                                [&log](int index) {
                                                                    const QString status = index < log.data().size()
                                                                                               ? log.data().at(index).value(QStringLiteral("status")).toString()
                                                                                               : QString();
                                                                    return WhatsappTag::messageStatus(status).severity;
                                                                },
                                                                m_table->view()));
    // Relies on Error being added directly after Status, so it lands on column 5 with branches and
    // 4 without.
    m_table->view()->setItemDelegateForColumn(statusColumn + 1, new WhatsappErrorDelegate(m_table->view()));
    m_table->addRowAction({QStringLiteral("resend"), t(QStringLiteral("Resend")), QStringLiteral("refresh"),
                           [this](const SqlRow &row) { m_store.resend(row); },
                           [this](const SqlRow &row) {
                               // Three conditions must hold: the create permission, a sale behind
                               // the message, and no send under way for that sale. The last one
                               // keeps a second click from starting the same invoice again.
                               const QVariant sale = row.value(QStringLiteral("sale_id"));
                               return hasPermission(QStringLiteral("whatsapp.create")) && !sale.isNull()
                                      && !m_store.isSending(sale.toLongLong());
                           },
                           false});
    buildFilters();
}

void WhatsappDeliveryLog::buildFilters()
{
    auto *filters = new QWidget;
    auto *row = new QHBoxLayout(filters);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *status = new FormSelect(QStringLiteral("status"));
    status->setLabel(t(QStringLiteral("Status")));
    status->setPlaceholder(t(QStringLiteral("Status")));
    status->setOptions({{QString(storedText(WhatsappMessageStatus::Pending)), t(QStringLiteral("Pending")), {}, {}},
                        {QString(storedText(WhatsappMessageStatus::Sent)), t(QStringLiteral("Sent")), {}, {}},
                        {QString(storedText(WhatsappMessageStatus::Failed)), t(QStringLiteral("Failed")), {}, {}}});
    auto *period = new FormDateRange(QStringLiteral("date_range"));
    period->setLabel(t(QStringLiteral("Date Range")));
    WhatsappLogStore &log = m_store.log();
    // Each field's name doubles as its filter key in the store, so "status" and "date_range" must
    // stay equal to the keys read back below.
    for (FormField *field : std::initializer_list<FormField *>{status, period}) {
        connect(field, &FormField::valueChanged, this, [&log, field](const QVariant &value) { log.setFilter(field->name(), value); });
        row->addWidget(field);
    }
    row->addStretch();
    connect(&log, &ListStore::filtersChanged, this, [&log, status, period] {
        // Without the blockers, setValue() could emit valueChanged and write the filter back into
        // the store that has just announced it.
        const QSignalBlocker a(status), b(period);
        status->setValue(log.filter(QStringLiteral("status")));
        period->setValue(log.filter(QStringLiteral("date_range")));
    });
    m_table->setFiltersWidget(filters);
}
