#pragma once

#include <QDateTime>
#include <QString>

// A year of a busy supermarket in one SQLite file, built through the program's own
// migrations and filled with the rows its writers leave: products with their branches,
// customers and suppliers, one shift a branch a day (today's still open), purchases received
// with their stock movements, sales with their lines, FIFO-costed stock movements and the
// shift's and the customer's figures, later payments of the sales and purchases left on
// account, returns of earlier sales with the stock they bring back, and the day's expenses.
// Times spread over the days up to `end`; the statistics tables are never written (the
// program runs no ANALYZE). One transaction of prepared statements: a minute or two.
//
// The admin account ("admin" / `adminPassword`) is user 1 and may sign in; the cashiers
// named on the documents are users of their branch without a password anyone knows.
struct YearDatasetOptions
{
    int saleLines = 1'000'000;      // sales = saleLines / linesPerSale
    int linesPerSale = 5;
    int products = 100'000;
    int customers = 2'000;
    int suppliers = 250;
    int branches = 3;
    int days = 365;                 // ending on end's date
    int purchases = 10'000;         // the first ones stock every product in every branch
    int purchaseLines = 32;         // lines of each purchase
    int salesPerReturn = 100;       // a return (of linesPerSale lines) for every this many sales
    int expensesPerBranchDay = 3;
    QDateTime end = QDateTime::currentDateTime();
    quint64 seed = 20261217;
    QString adminPassword = QStringLiteral("secret1");
};

struct YearDatasetCounts
{
    qint64 products = 0, contacts = 0, shifts = 0, sales = 0, saleLines = 0, purchases = 0, purchaseLines = 0,
           returns = 0, returnLines = 0, payments = 0, expenses = 0, stockMovements = 0;
    QDateTime first; // the first document's time
    double seconds = 0;
};

class YearDataset
{
public:
    // Builds a fresh database at `path` (an existing file there is replaced). Throws
    // std::runtime_error with SQLite's message on a failure.
    static YearDatasetCounts build(const QString &path, const YearDatasetOptions &options = {});

    // The shared files of this machine's benchmarks, kept read-only: copy before writing.
    // QUVENDA_YEAR_DB / QUVENDA_YEAR_100K_DB override them.
    static QString yearPath();      // 1,000,000 sale lines
    static QString yearSmallPath(); // 100,000 sale lines

    // `path` when it exists, else a build of it with `options`; for a benchmark's set-up.
    static QString ensure(const QString &path, const YearDatasetOptions &options = {});
    // A writable copy of the shared file `source` (built first when missing) at `target`, for
    // a benchmark that migrates or writes. Throws std::runtime_error when it cannot copy.
    static void copyTo(const QString &source, const QString &target, const YearDatasetOptions &options = {});
};
