#pragma once

#include <QDate>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

// Which returns the sales-return report lists.
enum class ReturnInvoice
{
    All,
    Invoiced,       // returns of a sale
    WithoutInvoice, // returns taken without one
};

// The filter a report's one select sets.
enum class ReportChoice
{
    GraceDays,     // near-expiry: how long past its date an expired batch is still listed
    ReturnInvoice, // sales-return: with or without the sale
};

// What a report is asked for, as the report page chose it. Every report's builder takes this
// and nothing else; a field a report has no use for is left alone.
struct ReportFilters
{
    QDate from = {};                     // invalid: from the first day
    QDate to = {};                       // invalid: up to the last day
    QString search = {};                 // blank: no search
    QString sort = {};                   // a sortable column's field; empty or unknown: the report's own
    bool ascending = false;
    std::optional<qint64> branchId = {}; // none: every branch (so is a number <= 0)
    int graceDays = 0;
    ReturnInvoice returns = ReturnInvoice::All;

    // The select's value (one of its options) into the field it sets. A value that is no
    // option leaves the default: no grace, every return.
    void choose(ReportChoice choice, const QVariant &value);
    // `from` and `to` as "yyyy-MM-dd", empty when not set.
    QString fromDay() const;
    QString toDay() const;
};

Q_DECLARE_METATYPE(ReportFilters)
