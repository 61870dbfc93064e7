/*
 * Turns a select's raw value into a typed filter field, with unrecognised input resetting it to
 * its default, and renders the date bounds as text.
 */
#include "app/reports/ReportFilters.h"

void ReportFilters::choose(ReportChoice choice, const QVariant &value)
{
    switch (choice) {
    case ReportChoice::GraceDays: {
        bool numeric = false;
        const double days = value.toString().toDouble(&numeric);
        // The range is tested before the cast because an oversized double has no defined int
        // value; "7.9" gives 7, while "abc", -1 and 40000 give 0.
        graceDays = numeric && days >= 0 && days <= 36500 ? int(days) : 0;
        break;
    }
    case ReportChoice::ReturnInvoice: {
        const QString kind = value.toString();
        // The match is case-sensitive, so "Invoiced" gives All.
        returns = kind == QLatin1String("invoiced")     ? ReturnInvoice::Invoiced
                  : kind == QLatin1String("no_invoice") ? ReturnInvoice::WithoutInvoice
                                                        : ReturnInvoice::All;
        break;
    }
    }
}

QString ReportFilters::fromDay() const
{
    return from.isValid() ? from.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString ReportFilters::toDay() const
{
    return to.isValid() ? to.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}
