/*
 * Shows one contact's account statement for a date range, with summary cards, a paged table, a
 * total row, export and print. A change of contact, period or dates ends in rebuild(), which
 * replaces m_statement and calls refresh() to paint the page from it; export and print use that
 * same statement. The period select and the date range write to each other, so blocked signals and
 * m_applyingPeriod keep one change from setting off another. An empty m_statement means that no
 * contact is chosen or that building failed.
 */
#include "app/contacts/ui/AccountStatementPage.h"

#include "app/contacts/StatementListStore.h"
#include "app/contacts/ui/AccountStatementExport.h"
#include "app/contacts/ui/AccountStatementPrint.h"
#include "app/contacts/ui/StatementCellDelegate.h"
#include "app/i18n/Translator.h"
#include "app/printing/PrintDispatch.h"
#include "app/xlsx/XlsxFile.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DateRangeField.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormContactSelect.h"
#include "app/shell/ui/FormDateRange.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/DashboardLayout.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Must equal the number of columns added to the table, since footer cell i sits under column i.
constexpr int kColumns = 6;

QString contactName(const SqlRow &contact)
{
    // Falls back to the business name and can still be empty, in which case the heading leaves the
    // name out.
    const QString name = contact.text("name").trimmed();
    return name.isEmpty() ? contact.text("business_name").trimmed() : name;
}

} // namespace

QString AccountStatementPage::amountText(const QVariant &value, bool alwaysShown)
{
    // A missing or zero amount turns into a dash unless alwaysShown is set: a debit of 0 reads
    // "-", while a balance of 0 is still formatted as money.
    if (!alwaysShown && (value.isNull() || !value.isValid() || value.toDouble() == 0))
        return QStringLiteral("-");
    return formatMoney(value);
}

// Builds the widgets, then connects the fields, and sets the first period last, because that
// already runs rebuild() and refresh(), which touch nearly everything created here. A contact type
// other than "supplier" is treated as customer.
AccountStatementPage::AccountStatementPage(PageSession &session, const QString &contactType, QWidget *parent)
    : QWidget(parent), m_session(session), m_supplier(contactType == QLatin1String("supplier")),
      m_rows(new StatementListStore(this))
{
    setObjectName(QStringLiteral("accountStatementPage"));
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(16);

    auto *top = new QHBoxLayout;
    m_heading = new QLabel;
    m_heading->setObjectName(QStringLiteral("pageTitle"));
    m_heading->setWordWrap(true);
    top->addWidget(m_heading, 1);
    m_export = new QPushButton(KitIcons::icon(QStringLiteral("columns"), UiTheme::colors().success), t("Export Excel"));
    m_export->setObjectName(QStringLiteral("exportStatement"));
    m_export->setProperty("variant", "outlined");
    m_print = new QPushButton(KitIcons::icon(QStringLiteral("print"), UiTheme::colors().primary), t("Print"));
    m_print->setObjectName(QStringLiteral("printStatement"));
    m_print->setProperty("variant", "outlined");
    top->addWidget(m_export);
    top->addWidget(m_print);
    column->addLayout(top);
    connect(m_export, &QPushButton::clicked, this, &AccountStatementPage::exportExcel);
    connect(m_print, &QPushButton::clicked, this, &AccountStatementPage::print);

    m_cards = new QWidget;
    auto *cards = new QHBoxLayout(m_cards);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(14);
    const QStringList titles{t("Previous Balance"), t("Debit"), t("Credit"), t("Closing Balance")};
    // The order of the titles must match the figures in refresh(), which fills the cards by
    // position. The last card, the closing balance, gets the primary colour.
    for (int i = 0; i < titles.size(); ++i) {
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("card"));
        card->setAttribute(Qt::WA_StyledBackground);
        auto *inside = new QVBoxLayout(card);
        inside->setContentsMargins(18, 14, 18, 14);
        inside->setSpacing(4);
        auto *caption = new QLabel(titles.at(i));
        caption->setStyleSheet(QStringLiteral("color: %1;").arg(UiTheme::colors().muted.name()));
        auto *value = new QLabel;
        value->setObjectName(QStringLiteral("statementFigure"));
        const QColor tone = i == 3 ? UiTheme::colors().primary : UiTheme::colors().text;
        value->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700; color: %1;").arg(tone.name()));
        inside->addWidget(caption);
        inside->addWidget(value);
        cards->addWidget(card, 1);
        m_cardValues.append(value);
    }
    column->addWidget(m_cards);

    // The table's own empty label takes over this text further down, so both give the same hint.
    m_empty = new QLabel(m_supplier ? t("Select a supplier to view the account statement")
                                    : t("Select a customer to view the account statement"));
    m_empty->setObjectName(QStringLiteral("statementEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: %1; padding: 12px;").arg(UiTheme::colors().muted.name()));
    column->addWidget(m_empty);

    m_table = new DataTable(m_rows);
    m_table->addColumn(t("Date"), [](const SqlRow &row) { return formatDate(row.value("date")).value_or(QStringLiteral("-")); });
    // Titles are held untranslated, "Previous Balance" among them, and are translated when the
    // cell is drawn.
    m_table->addColumn(t("Description"), [](const SqlRow &row) { return t(row.text("title")); });
    m_table->addColumn(t("Number"), [](const SqlRow &row) {
        const QString number = row.text("number");
        return number.isEmpty() ? QStringLiteral("-") : number;
    });
    m_table->addColumn(t("Debit"), [](const SqlRow &row) { return amountText(row.value("debit"), false); });
    m_table->addColumn(t("Credit"), [](const SqlRow &row) { return amountText(row.value("credit"), false); });
    m_table->addColumn(t("Balance"), [](const SqlRow &row) { return amountText(row.value("balance"), true); });
    m_table->view()->setItemDelegate(new StatementCellDelegate(m_table->view()));
    m_table->view()->verticalHeader()->setDefaultSectionSize(42);
    // A few rows at least under the cards; the totals under them stay in a laptop's window
    // and the rows scroll inside the table.
    m_table->view()->setMinimumHeight(180);
    m_table->emptyLabel()->setText(m_empty->text());

    auto *toolbar = new QWidget;
    auto *tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(10);
    m_contact = new FormContactSelect(QStringLiteral("contact_id"), m_supplier ? QStringLiteral("supplier") : QStringLiteral("customer"));
    m_contact->setLabel(m_supplier ? t("Supplier") : t("Customer"));
    m_contact->setPlaceholder(m_supplier ? t("Supplier") : t("Customer"));
    m_contact->setMinimumWidth(260);
    m_periodSelect = new FormSelect(QStringLiteral("period"));
    m_periodSelect->setLabel(t("Quick Period"));
    m_periodSelect->setPlaceholder(t("Quick Period"));
    SelectOptions periods;
    for (const PeriodOption &option : periodOptions())
        periods.append({option.value, option.label, {}, {}});
    m_periodSelect->setOptions(periods);
    m_periodSelect->setMinimumWidth(180);
    m_range = new FormDateRange(QStringLiteral("date_range"));
    m_range->setLabel(t("Date Range"));
    tools->addWidget(m_contact);
    tools->addWidget(m_periodSelect);
    tools->addWidget(m_range);
    tools->addStretch();
    m_table->setFiltersWidget(toolbar);

    m_footer = new QWidget;
    m_footer->setObjectName(QStringLiteral("statementFooter"));
    m_footer->setFixedHeight(44);
    m_footer->setAttribute(Qt::WA_StyledBackground);
    m_footer->setStyleSheet(QStringLiteral("#statementFooter { border-top: 1px solid %1; }").arg(UiTheme::colors().border.name()));
    // The cells get a parent but no layout; placeFooter() sets their geometry so that they follow
    // the table's columns.
    for (int i = 0; i < kColumns; ++i) {
        auto *cell = new QLabel(m_footer);
        cell->setStyleSheet(QStringLiteral("font-weight: 700; padding: 0 10px;"));
        // Columns 3 to 5 hold the amounts and align to the trailing edge, the others to the
        // leading edge.
        cell->setAlignment(i >= 3 ? (Qt::AlignVCenter | Qt::AlignTrailing) : (Qt::AlignVCenter | Qt::AlignLeading));
        m_footerCells.append(cell);
    }
    m_table->setFooterWidget(m_footer);
    QHeaderView *header = m_table->view()->horizontalHeader();
    // Both signals are needed: one tells of a single column's new width, the other of a change to
    // the header's geometry as a whole.
    connect(header, &QHeaderView::sectionResized, this, &AccountStatementPage::placeFooter);
    connect(header, &QHeaderView::geometriesChanged, this, &AccountStatementPage::placeFooter);
    column->addWidget(m_table, 1);

    connect(m_contact, &FormField::valueChanged, this, [this] { rebuild(); });
    connect(m_periodSelect, &FormField::valueChanged, this, [this](const QVariant &value) { setPeriod(value.toString()); });
    // While setPeriod() or setDateRange() writes the field itself, the change is ignored.
    // Otherwise picking a period would come back as a hand-made range and clear the period just
    // chosen.
    connect(m_range, &FormField::valueChanged, this, [this](const QVariant &value) {
        if (!m_applyingPeriod)
            setDateRange(value);
    });
    // With no contact chosen yet, this first rebuild leaves the page in its empty state with the
    // dates filled in.
    setPeriod(QStringLiteral("last_30"));
}

void AccountStatementPage::selectContact(const QVariant &contactId)
{
    // Nothing is rebuilt directly here; that follows from the field's valueChanged.
    m_contact->setValue(contactId);
}

void AccountStatementPage::setPeriod(const QString &value)
{
    m_period = value;
    {
        // Without the blocker, writing the select would call setPeriod() again through its
        // valueChanged.
        const QSignalBlocker quiet(m_periodSelect);
        m_periodSelect->setValue(value.isEmpty() ? QVariant() : QVariant(value));
    }
    // An empty period leaves the dates as they are, while a named one overwrites them. A name for
    // which periodRange() gives no span empties the date field.
    if (!value.isEmpty()) {
        const auto span = periodRange(value);
        m_applyingPeriod = true;
        m_range->setValue(span ? QVariant(QVariantList{span->first.date(), span->second.date()}) : QVariant());
        m_applyingPeriod = false;
    }
    // The one rebuild for this change, since the date field's own signal was ignored above.
    rebuild();
}

void AccountStatementPage::setDateRange(const QVariant &range)
{
    // Dates set by hand no longer stand for a named period, so the period is forgotten and its
    // select emptied, with signals blocked so that setPeriod() does not run.
    m_period.clear();
    {
        const QSignalBlocker quiet(m_periodSelect);
        m_periodSelect->setValue(QVariant());
    }
    // Coming from the field itself, the value is already there and is not written again. Coming
    // from other code it differs, and the flag keeps the write from calling this method a second
    // time.
    if (m_range->value() != range) {
        m_applyingPeriod = true;
        m_range->setValue(range);
        m_applyingPeriod = false;
    }
    rebuild();
}

QVariant AccountStatementPage::dateRange() const
{
    return m_range->value();
}

StatementRange AccountStatementPage::range() const
{
    // Without a usable filter both ends stay empty, which headingText() shows as "All Dates".
    const auto filter = dateRangeFilter(m_range->value().toList());
    return filter ? StatementRange{filter->from, filter->to} : StatementRange{};
}

void AccountStatementPage::rebuild()
{
    const QVariant contact = m_contact->value();
    // Dropped before anything is built, so the former contact's figures cannot remain when the
    // field is empty or the build fails.
    m_statement.reset();
    if (contact.isValid() && !contact.isNull() && !contact.toString().isEmpty()) {
        try {
            m_statement = statement::buildAccountStatement(contact, range());
        } catch (const std::exception &error) {
            // A failed build shows a toast, and refresh() below then puts the page in its empty
            // state.
            m_statement.reset();
            ErrorToast::show(error);
        }
    }
    refresh();
}

QString AccountStatementPage::headingText() const
{
    // The parts are joined by bullets: the title, the contact's name if there is one, then the
    // dates. Without a statement the name is missing but the dates still show.
    QStringList parts{t("Account Statement")};
    if (m_statement) {
        const QString name = contactName(m_statement->contact);
        if (!name.isEmpty())
            parts.append(name);
    }
    const StatementRange span = range();
    if (span.from.isEmpty() && span.to.isEmpty())
        parts.append(t("All Dates"));
    else
        // Each date isolated left to right, so an Arabic heading keeps its digits in order.
        parts.append(QStringLiteral("%1 \u2066%2\u2069 %3 \u2066%4\u2069")
                         .arg(t("From"), formatDate(span.from).value_or(QStringLiteral("-")), t("To"),
                              formatDate(span.to).value_or(QStringLiteral("-"))));
    return parts.join(QStringLiteral(" \u2022 "));
}

QStringList AccountStatementPage::cardTexts() const
{
    QStringList texts;
    for (const QLabel *label : m_cardValues)
        texts.append(label->text());
    return texts;
}

QString AccountStatementPage::footerText(int column) const
{
    // A column outside the footer gives an empty string instead of an invalid access.
    return column >= 0 && column < m_footerCells.size() ? m_footerCells.at(column)->text() : QString();
}

void AccountStatementPage::refresh()
{
    m_heading->setText(headingText());
    const bool shown = m_statement.has_value();
    // Export and print need a statement, so their buttons follow it, as do the cards and the
    // footer; the hint shows in the opposite case.
    m_export->setEnabled(shown);
    m_print->setEnabled(shown);
    m_cards->setVisible(shown);
    m_empty->setVisible(!shown);
    m_footer->setVisible(shown);
    if (shown) {
        // Same order as the card titles in the constructor: previous balance, debit, credit,
        // closing balance.
        const QList<double> figures{m_statement->previousBalance, m_statement->totalDebit, m_statement->totalCredit,
                                    m_statement->closingBalance};
        for (int i = 0; i < figures.size(); ++i)
            m_cardValues.at(i)->setText(formatMoney(figures.at(i)));
        m_footerCells.at(0)->setText(t("Total"));
        m_footerCells.at(3)->setText(formatMoney(m_statement->totalDebit));
        m_footerCells.at(4)->setText(formatMoney(m_statement->totalCredit));
        m_footerCells.at(5)->setText(formatMoney(m_statement->closingBalance));
    } else {
        // The footer texts are emptied as well as hidden, so footerText() does not return the last
        // statement's totals.
        for (QLabel *cell : std::as_const(m_footerCells))
            cell->clear();
    }
    // The store must hold the new rows before the table loads, because loading cuts its page out
    // of them.
    m_rows->setStatement(m_statement);
    m_table->load(true);
    // Placed last, once the footer's visibility is settled and the table has its rows.
    placeFooter();
}

void AccountStatementPage::placeFooter()
{
    const QHeaderView *header = m_table->view()->horizontalHeader();
    // The header's left edge, measured from the footer's. With the header at x 12 and the footer
    // at x 2 in the same parent, the offset is 10, and a column starting at 100 gets its cell at
    // 110. mapTo() requires the footer's parent to be an ancestor of the header.
    const int offset = header->mapTo(m_footer->parentWidget(), QPoint(0, 0)).x() - m_footer->x();
    for (int i = 0; i < m_footerCells.size(); ++i)
        m_footerCells.at(i)->setGeometry(offset + header->sectionViewportPosition(i), 0, header->sectionSize(i),
                                         m_footer->height());
}

void AccountStatementPage::exportExcel()
{
    // The button is disabled without a statement, but a direct call can still arrive here.
    if (!m_statement)
        return;
    try {
        // Exports the statement already on the page without building it again, so the workbook
        // carries the same figures.
        const std::optional<QString> location = AccountStatementExport::save(*m_statement, Translator::instance().isRtl());
        ToastService::current().success(t("Success Proccess"), XlsxFile::exportedMessage(location));
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}

void AccountStatementPage::print()
{
    if (!m_statement)
        return;
    try {
        // The settings are loaded before PrintSettings is read from them; a failure there lands in
        // the same toast as a printing error.
        m_session.settings().load();
        PrintDispatch dispatch(m_session);
        // range() is read from the fields now. It fits m_statement because a change of dates
        // rebuilds the statement.
        printAccountStatement(*m_statement, PrintSettings::fromStore(m_session.settings()), range(), dispatch);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}

QWidget *AccountStatementPage::create(PageSession &session, const RouteLocation &location, QWidget *parent)
{
    // Only "supplier" selects the supplier page; a missing or unknown type opens the customer
    // page.
    const QString type = location.query.value(QStringLiteral("type")).toString() == QLatin1String("supplier")
                             ? QStringLiteral("supplier")
                             : QStringLiteral("customer");
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t("Home"), type == QLatin1String("supplier") ? t("Suppliers") : t("Customers"), t("Account Statement")});
    // The frame is the page's parent, so the caller has just the returned frame to look after.
    auto *page = new AccountStatementPage(session, type, frame);
    frame->setContent(page);
    bool ok = false;
    const qint64 contact = location.query.value(QStringLiteral("contact")).toString().toLongLong(&ok);
    // A query value of "12" selects contact 12. A missing one, "abc" or "-3" leaves the page open
    // with no contact chosen.
    if (ok && contact > 0)
        page->selectContact(contact);
    return frame;
}
