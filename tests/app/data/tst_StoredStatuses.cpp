/*
 * Checks the conversions between stored words and enum values, one pair of slots per enum. Each
 * _data slot calls columns() first and then adds rows through known(), unknown() and
 * unknownRows(). Qt Test runs the slot of the same name once per row, and that slot hands its
 * reading function to roundTrip(). Enum values travel through the table as plain ints, so one
 * column type and one template serve all the enums.
 */
#include "app/data/DocumentKind.h"
#include "app/data/PurchaseStatus.h"
#include "app/data/SaleStatus.h"
#include "app/data/ShiftStatus.h"
#include "app/data/TableStatus.h"
#include "app/data/VoucherStatus.h"
#include "app/data/WhatsappMessageStatus.h"

#include <QtTest>

// Each stored enum against the texts the database and the backups hold: a known text reads
// as its value and that value writes the same bytes back; any other text (another column's
// word, a different case, blanks around it, nothing) reads as none.
namespace {

// Stands for an empty optional in the int column. It works only while no enumerator has the number
// -1.
constexpr int None = -1;

// The columns of one table: the stored text and the value it reads as (None for none).
void columns()
{
    // The columns must exist before the first row is added, and their order is the order in which
    // known() and unknown() stream their values.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
}

template <typename Enum>
void known(const char *text, Enum value)
{
    // The text doubles as the row name, so a failure names the stored word. A word should
    // therefore be added only once per enum.
    QTest::newRow(text) << QString::fromLatin1(text) << int(value);
}

void unknown(const char *name, const QString &text)
{
    QTest::newRow(name) << text << None;
}

// The texts no enum takes.
void unknownRows(const char *otherColumnsWord)
{
    // The caller picks a word that is valid elsewhere but not for this enum: "completed" belongs
    // to sales and is passed for purchases, while "received" goes the other way.
    unknown("another column's word", QString::fromLatin1(otherColumnsWord));
    unknown("upper case", QString::fromLatin1(otherColumnsWord).toUpper());
    // A null string, which reaches the reader as a view of length zero.
    unknown("empty", QString());
    unknown("a misspelling", QStringLiteral("compelted"));
}

template <typename Enum>
void roundTrip(std::optional<Enum> (*read)(QStringView))
{
    QFETCH(QString, text);
    QFETCH(int, value);
    // The reader gets a view into text, which stays alive until the end of the row.
    const std::optional<Enum> stored = read(text);
    // An empty result becomes -1 before the comparison. "received" read as a sale status gives no
    // value, so -1 is compared with -1 and the row passes.
    QCOMPARE(stored ? int(*stored) : None, value);
    // Only a value that was read can be written back. storedText() is picked by the enum type, and
    // its result must equal the original text exactly.
    if (stored)
        QCOMPARE(QString(storedText(*stored)), text);
}

} // namespace

class TestStoredStatuses : public QObject
{
    Q_OBJECT

private slots:
    void documentKind_data()
    {
        columns();
        known("sale", DocumentKind::Sale);
        known("purchase", DocumentKind::Purchase);
        known("sale_return", DocumentKind::SaleReturn);
        known("purchase_return", DocumentKind::PurchaseReturn);
        unknown("an opening balance", QStringLiteral("opening"));
        // "sale" with a blank behind it must not be trimmed into a match.
        unknown("trailing blank", QStringLiteral("sale "));
        unknownRows("voucher");
    }
    void documentKind() { roundTrip<DocumentKind>(documentKindOf); }

    void saleStatus_data()
    {
        columns();
        known("completed", SaleStatus::Completed);
        known("cancelled", SaleStatus::Cancelled);
        unknownRows("received");
    }
    void saleStatus() { roundTrip<SaleStatus>(saleStatusOf); }

    void purchaseStatus_data()
    {
        columns();
        known("draft", PurchaseStatus::Draft);
        known("received", PurchaseStatus::Received);
        known("cancelled", PurchaseStatus::Cancelled);
        unknownRows("completed");
    }
    void purchaseStatus() { roundTrip<PurchaseStatus>(purchaseStatusOf); }

    void voucherStatus_data()
    {
        columns();
        known("active", VoucherStatus::Active);
        known("cancelled", VoucherStatus::Cancelled);
        unknownRows("open");
    }
    void voucherStatus() { roundTrip<VoucherStatus>(voucherStatusOf); }

    void shiftStatus_data()
    {
        columns();
        known("open", ShiftStatus::Open);
        known("closed", ShiftStatus::Closed);
        unknownRows("active");
    }
    void shiftStatus() { roundTrip<ShiftStatus>(shiftStatusOf); }

    void tableStatus_data()
    {
        columns();
        known("free", TableStatus::Free);
        known("busy", TableStatus::Busy);
        unknownRows("open");
    }
    void tableStatus() { roundTrip<TableStatus>(tableStatusOf); }

    void whatsappMessageStatus_data()
    {
        columns();
        known("pending", WhatsappMessageStatus::Pending);
        known("sent", WhatsappMessageStatus::Sent);
        known("failed", WhatsappMessageStatus::Failed);
        unknownRows("cancelled");
    }
    void whatsappMessageStatus() { roundTrip<WhatsappMessageStatus>(whatsappMessageStatusOf); }
};

QTEST_GUILESS_MAIN(TestStoredStatuses)
#include "tst_StoredStatuses.moc"
