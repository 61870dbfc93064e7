#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// A checker of the money and stock ledger over the whole database, for tests that run
// sequences of documents. Each check returns one line per fault (naming the document,
// contact or shift) and nothing when the ledger holds, so a test reads
// QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n'))).
//
// Document kinds are rows of kinds(): a writer of a new kind adds its row (its table, how
// its stock rows look, how it moves a contact's balance) and every check covers it.
class LedgerInvariants
{
public:
    struct Kind
    {
        QString name;          // payable type and stock source type: "purchase"
        QString table;         // "purchases"
        QString itemsTable;    // "purchase_items"; empty when the kind keeps no stock
        QString itemsKey;      // "purchase_id"
        QString stockType;     // "in" or "out"
        QString stockedWhen;   // SQL test on the document row "d" for having stock rows; empty: always
        QString contactColumn; // "supplier_id"; empty when it moves no balance
        double balanceSign = 0; // what its due does to the contact's balance (+1 or -1)
        QString balanceWhen;   // SQL test on "d" for moving the balance; empty: always
        // Stock rows only for lines of products that keep stock, a combo's by its stock-kept
        // components (what is sold and returned); off: every line (what is bought).
        bool keptProductsOnly = false;
    };

    // The kinds checked, in the order their faults are listed.
    static QList<Kind> &kinds();

    // What a writer recorded as paid when it made a document; documents not recorded are
    // only checked to lie within 0..grand total.
    void created(const QString &kind, qint64 id, double paidAtCreation);

    // paid_amount within 0..grand total, and equal to paid at creation + its payments.
    QStringList checkPaid(const Kind &kind) const;
    // Each document's stock rows equal its lines in base units, per product (4 decimals),
    // all of the kind's direction.
    static QStringList checkStock(const Kind &kind);
    // Every stock row of a known direction and a quantity not below 0, and every row a
    // document or opening stock wrote naming a document or product that exists.
    static QStringList checkLedgerRows();
    // Each active voucher's amount equal to what it settled plus its unallocated rest (never
    // negative); a cancelled voucher settles nothing.
    static QStringList checkVouchers();
    // Each contact's balance equal to its opening balance plus what every document's due
    // does to it and what the unallocated rests of its active vouchers do.
    static QStringList checkBalances();
    // The open shift's running totals against shiftledger::summarize (cash in aside), and
    // its cash in against the cash that came into the drawer: cash payments in, the cash
    // refunds of purchase returns and cash receipt vouchers. `runningTotals` off for
    // sequences that edit documents.
    static QStringList checkShift(const QVariant &shiftId, bool runningTotals = true);

    // The kept per-day summary of sales and returns equal, row for row, to what the
    // documents say: per day (the date's first ten characters), branch (0 for none) and
    // product, the completed sales' lines (count, base quantity, total, cost) and the lines
    // of returns against a sale (base quantity, total, cost).
    static QStringList checkSummaries();

    // Every check above; the shift's only when one is given.
    QStringList check(const QVariant &openShiftId = {}, bool runningTotals = true) const;

private:
    QHash<QPair<QString, qint64>, double> m_paidAtCreation;
};
