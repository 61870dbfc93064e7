#pragma once

#include "app/contacts/AccountStatement.h"

#include <QWidget>

#include <optional>

class DataTable;
class FormContactSelect;
class FormDateRange;
class FormSelect;
class PageSession;
class QLabel;
class QPushButton;
class StatementListStore;
struct RouteLocation;

// The account statement of one customer or supplier (`account-statement.index`, query
// `type` and `contact`): the contact, a named period or a date range, four figures and the
// ledger table, rebuilt on every change; export to a workbook and print.
class AccountStatementPage : public QWidget
{
    Q_OBJECT

public:
    AccountStatementPage(PageSession &session, const QString &contactType, QWidget *parent = nullptr);
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    bool isSupplier() const { return m_supplier; }
    void selectContact(const QVariant &contactId);
    // A named period ("last_30"...): sets the range to its days; "all" to none.
    void setPeriod(const QString &value);
    QString period() const { return m_period; }
    // A range picked by hand clears the period.
    void setDateRange(const QVariant &range);
    QVariant dateRange() const;
    void rebuild();

    const std::optional<AccountStatement> &statement() const { return m_statement; }
    StatementRange range() const;
    QString headingText() const;
    QStringList cardTexts() const;
    QString footerText(int column) const;

    void exportExcel();
    void print();

    DataTable *table() const { return m_table; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *printButton() const { return m_print; }
    QLabel *emptyLabel() const { return m_empty; }
    FormContactSelect *contactSelect() const { return m_contact; }

    // "-" for an empty or zero amount, else the money text.
    static QString amountText(const QVariant &value, bool alwaysShown);

private:
    void refresh();
    void placeFooter();

    PageSession &m_session;
    bool m_supplier;
    QString m_period;
    bool m_applyingPeriod = false;
    std::optional<AccountStatement> m_statement;
    StatementListStore *m_rows;
    DataTable *m_table;
    FormContactSelect *m_contact;
    FormSelect *m_periodSelect;
    FormDateRange *m_range;
    QLabel *m_heading;
    QPushButton *m_export;
    QPushButton *m_print;
    QWidget *m_cards;
    QList<QLabel *> m_cardValues;
    QLabel *m_empty;
    QWidget *m_footer;
    QList<QLabel *> m_footerCells;
};
