// Builds the year-of-a-supermarket database the benchmarks read:
//   year_dataset [PATH] [--lines N]
// PATH defaults to the shared year file (1,000,000 sale lines; QUVENDA_YEAR_DB overrides it).
#include "support/YearDataset.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

// Builds the database from the command line, prints its row counts and build time on one line, and
// returns 1 with the message on stderr when the build throws.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    YearDatasetOptions options;
    // The option may stand before or after the path, so it is looked up by name and needs a value
    // behind it.
    const int lines = arguments.indexOf(QStringLiteral("--lines"));
    if (lines >= 0 && lines + 1 < arguments.size()) {
        options.saleLines = arguments.at(lines + 1).toInt();
        arguments.remove(lines, 2);
    }
    const QString path = arguments.isEmpty() ? YearDataset::yearPath() : arguments.first();
    try {
        const YearDatasetCounts c = YearDataset::build(path, options);
        std::printf("%s: %lld products, %lld contacts, %lld shifts, %lld sales with %lld lines, %lld purchases with %lld "
                    "lines, %lld returns with %lld lines, %lld payments, %lld expenses, %lld stock movements; "
                    "from %s, built in %.1f s\n",
                    qPrintable(path), c.products, c.contacts, c.shifts, c.sales, c.saleLines, c.purchases, c.purchaseLines,
                    c.returns, c.returnLines, c.payments, c.expenses, c.stockMovements,
                    qPrintable(c.first.toString(Qt::ISODate)), c.seconds);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "year_dataset: %s\n", error.what());
        return 1;
    }
    return 0;
}
