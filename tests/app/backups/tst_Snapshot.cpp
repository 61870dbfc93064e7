/*
 * Writes databases out as JSON snapshots, restores them, and checks both that every value comes
 * back and that a refused restore or import changes nothing. A typical test migrates a database in
 * its own TestDataDir, fills it with the fixture's rows, takes snapshotText(), edits the JSON and
 * feeds it to SnapshotRestorer through textSource() or generated(). It then compares dump() or
 * checksums() with the state taken before. The directory has to be set up first and the migrations
 * run next, since the helpers work on whatever database is current. Messages are compared in
 * English, the locale initTestCase() sets.
 */
#include "BackupFixture.h"

#include "app/backups/BackupOperations.h"
#include "app/backups/SnapshotRestorer.h"
#include "app/backups/SnapshotWriter.h"
#include "app/backups/TableOrder.h"
#include "app/core/AppError.h"
#include "app/data/MigrationRunner.h"
#include "app/data/ProductDaySummary.h"
#include "app/i18n/Translator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace backupfixture;

namespace {

// The writer hands out views of its text piece by piece, so each is copied here at once. The
// progress callback runs while writing is under way, which lets a test change the database in the
// middle of a snapshot.
QByteArray snapshotText(const BackupProgressCallback &progress = {})
{
    QByteArray text;
    SnapshotWriter(BackupOperations::databasePath()).write([&](QByteArrayView piece) { text.append(piece.data(), piece.size()); }, progress);
    return text;
}

// Returns something that opens the text, not a reader: each opening starts at position 0 again, so
// the text can be read more than once. The position sits behind a shared pointer so that copies of
// one reader move on together.
SnapshotRestorer::OpenText textSource(const QByteArray &text)
{
    return [text]() -> JsonPullParser::Fill {
        auto at = std::make_shared<qsizetype>(0);
        return [text, at](char *buffer, qint64 max) {
            // small pieces, so values cross buffer ends
            const qint64 n = qMin<qint64>(qMin<qint64>(max, 1000), text.size() - *at);
            // Copies the smallest of the buffer's room, 1000 bytes and what is left. A text of
            // 2500 bytes read into a large buffer comes as 1000, 1000, 500 and then 0, which marks
            // the end.
            memcpy(buffer, text.constData() + *at, size_t(n));
            *at += n;
            return n;
        };
    };
}

// Turns a restore into a text that can be compared. The success value is not empty and resembles
// no refusal, so a test that expects an error fails readably when the restore goes through, and
// the same helper can assert success.
QString restoreError(const QByteArray &text)
{
    try {
        SnapshotRestorer().restore(textSource(text));
    } catch (const std::exception &error) {
        return errorText(error);
    }
    return QStringLiteral("(no error)");
}

QJsonObject parsed(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }

// A snapshot of the current data whose `table` holds `rows`, JSON text written as given.
QByteArray withRows(const QString &table, const QByteArray &rows)
{
    // The rows go in as a marker string that is replaced after serializing, so they may hold what
    // a QJsonObject cannot, such as a key given twice or a chosen way of escaping. The counts in
    // meta still describe the original rows, so callers depend on a differing count not being
    // refused.
    QJsonObject snapshot = parsed(snapshotText());
    QJsonObject tables = snapshot.value("tables").toObject();
    tables.insert(table, "@rows@");
    snapshot.insert("tables", tables);
    return QJsonDocument(snapshot).toJson(QJsonDocument::Compact).replace("\"@rows@\"", rows);
}

QByteArray withBrandRows(const QByteArray &rows) { return withRows("brands", rows); }

// The same with several tables' rows given.
QByteArray withTablesRows(const QList<QPair<QString, QByteArray>> &given)
{
    QJsonObject snapshot = parsed(snapshotText());
    QJsonObject tables = snapshot.value("tables").toObject();
    // The closing @ belongs to the marker: without it, replacing marker 1 would also hit the start
    // of marker 10.
    for (int i = 0; i < given.size(); ++i)
        tables.insert(given[i].first, QStringLiteral("@rows%1@").arg(i));
    snapshot.insert("tables", tables);
    QByteArray text = QJsonDocument(snapshot).toJson(QJsonDocument::Compact);
    for (int i = 0; i < given.size(); ++i)
        text.replace("\"@rows" + QByteArray::number(i) + "@\"", given[i].second);
    return text;
}

// The text `prefix`, then `unit` `times` over, then `suffix`, made as it is read: a value of
// any size without holding it.
SnapshotRestorer::OpenText generated(const QByteArray &prefix, const QByteArray &unit, qint64 times, const QByteArray &suffix)
{
    return [=]() -> JsonPullParser::Fill {
        auto at = std::make_shared<qint64>(0);
        // Kept in 64 bits because the sizes asked for pass 1 GiB: 6 bytes repeated 2^28 times are
        // about 1.6 billion bytes.
        const qint64 total = prefix.size() + unit.size() * times + suffix.size();
        return [=](char *buffer, qint64 max) {
            qint64 n = 0;
            while (n < max && *at < total) {
                // Works out each byte from its position alone. With a prefix of 10 bytes and the
                // unit "7,", position 13 is (13 - 10) % 2 = 1 in the unit, the comma.
                const qint64 p = *at;
                char c;
                if (p < prefix.size())
                    c = prefix.at(p);
                else if (p < prefix.size() + unit.size() * times)
                    c = unit.at((p - prefix.size()) % unit.size());
                else
                    c = suffix.at(p - prefix.size() - unit.size() * times);
                buffer[n++] = c;
                ++*at;
            }
            return n;
        };
    };
}

// Each row's value of `column` as "type:hex" for text and blobs, "type:quote" otherwise.
QStringList columnValues(const QString &column, const QString &table = "brands")
{
    // typeof tells an integer from a real and an empty text from NULL; hex shows the exact bytes.
    // The text "a" gives text:61, NULL gives null:NULL and the real 1 gives real:1.0. Ordering by
    // id keeps the list independent of how the rows were written.
    QStringList values;
    const QString sql = QStringLiteral("SELECT typeof(%1) || ':' || CASE WHEN typeof(%1) IN ('text', 'blob') THEN hex(%1) "
                                       "ELSE quote(%1) END FROM %2 ORDER BY id")
                            .arg(column, table);
    for (const QStringList &row : texts(sql))
        values.append(row.value(0));
    return values;
}

// Builds the expected side of columnValues() for a text. The hex is in capitals because SQLite's
// hex() writes it so.
QString textCell(const QByteArray &utf8) { return "text:" + QString::fromLatin1(utf8.toHex().toUpper()); }

} // namespace

class TestSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Translator::instance().setLocale("en"); }

    // A pair names the referring table first, so c, b, a with c to b and b to a comes out as a, b,
    // c. A table that refers to itself or to an unknown one is not held back. Two tables that
    // refer to each other are still both put out, after the free one, and are neither lost nor
    // waited for without end.
    void referenceOrderRules()
    {
        using tableorder::orderTablesByReferences;
        QCOMPARE(orderTablesByReferences({"c", "b", "a"}, {{"c", "b"}, {"b", "a"}}), (QStringList{"a", "b", "c"}));
        QCOMPARE(orderTablesByReferences({"p", "x"}, {{"p", "p"}, {"x", "unknown"}}), (QStringList{"p", "x"}));
        QCOMPARE(orderTablesByReferences({"z", "a", "b"}, {{"a", "b"}, {"b", "a"}}), (QStringList{"z", "a", "b"}));
    }

    void freshDatabase()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        const QJsonObject snapshot = parsed(snapshotText());
        const QJsonObject meta = snapshot.value("meta").toObject();
        // Each round holds tables that can go in once the earlier rounds are there, by name within
        // the round. For instance sale_items refers to sales and so stands one round later. The
        // seven rounds add up to 15 + 8 + 10 + 7 + 8 + 3 + 1 = 52 tables. The last,
        // installment_contract_items, is the one other tests spoil to make a restore fail late.
        const QStringList rounds[] = {
            {"branches", "brands", "categories", "contacts", "expense_categories", "installment_plans", "modifiers",
             "permissions", "roles", "settings", "tables", "tax_rates", "units", "variation_attributes", "warranties"},
            {"branch_settings", "category_printers", "digital_scales", "installment_plan_items", "products",
             "role_has_permissions", "users", "variation_attribute_values"},
            {"branch_user", "installment_plan_products", "offers", "product_branches", "product_combo_items",
             "product_modifiers", "product_units", "product_variant_attributes", "shifts", "stock_movements"},
            {"expenses", "offer_branches", "offer_tiers", "product_offers", "purchases", "sales", "vouchers"},
            {"payments", "purchase_items", "purchase_returns", "sale_items", "sale_offers", "sale_partners",
             "sale_returns", "whatsapp_messages"},
            {"installment_contracts", "purchase_return_items", "sale_return_items"},
            {"installment_contract_items"}};
        QStringList expected;
        for (const QStringList &round : rounds)
            expected += round;
        QStringList order;
        for (const QJsonValue &name : meta.value("tableOrder").toArray())
            order.append(name.toString());
        QCOMPARE(order, expected);
        QCOMPARE(meta.value("format").toString(), QString("quvenda-backup"));
        QCOMPARE(meta.value("formatVersion").toInt(), 1);
        QCOMPARE(meta.value("dialect").toString(), QString("sqlite"));
        // The newest migration of the build, whichever it is.
        QCOMPARE(meta.value("schemaVersion").toString(), MigrationRunner::migrations(SqlDialect::Sqlite).last().name);
        // The ending Z marks the time as UTC, so it reads the same on a machine in another time
        // zone.
        QVERIFY(meta.value("createdAt").toString().endsWith('Z'));
        const QJsonObject tables = snapshot.value("tables").toObject();
        QCOMPARE(tables.size(), 52);
        // No fixture row is added in this test, so this one branch comes from the migrations
        // themselves.
        QCOMPARE(tables.value("branches").toArray().size(), 1);
        qint64 total = 0;
        for (const QString &table : tables.keys()) {
            // Each table's count in meta is checked against the rows really written, and their sum
            // against rowCount below, so the two cannot drift apart.
            QCOMPARE(meta.value("counts").toObject().value(table).toInteger(), qint64(tables.value(table).toArray().size()));
            total += tables.value(table).toArray().size();
        }
        QCOMPARE(meta.value("rowCount").toInteger(), total);
    }

    void roundTripKeepsEveryValueAndType()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        QCOMPARE(fillEveryTable(), 52);
        auto db = QueryBuilder::open();
        // A whole number in a real column: written to JSON as a plain 1 it could come back as an
        // integer, so its kind is at stake and not only its value.
        db->execute("UPDATE products SET sale_price = 1.0 WHERE id = 9001");
        db->execute("UPDATE products SET name = ? WHERE id = 9002", {QString("quote \" backslash \\ tab \t newline \n nul-free \u2028 emoji \U0001F600")});
        const QStringList before = dump();
        // Makes sure the dump shows the difference between 1.0 and 1; without that the comparison
        // after the restore would prove less than it seems to.
        QVERIFY(before.join('\n').contains("real:1.0"));
        const QByteArray text = snapshotText();

        // change the data every way: rows gone, rows added, values changed
        db->execute("DELETE FROM sale_items");
        db->execute("UPDATE products SET name = 'changed'");
        db->execute("INSERT INTO brands (name) VALUES ('new brand')");
        // Guards the test itself: if the changes did not show in the dump, a restore that did
        // nothing would pass.
        QVERIFY(dump() != before);

        QList<BackupProgress> events;
        const auto result = SnapshotRestorer().restore(textSource(text), [&](const BackupProgress &p) { events.append(p); });
        QCOMPARE(dump(), before);
        QCOMPARE(result.tables, 52);
        QCOMPARE(result.rowCount.toInteger(), parsed(text).value("meta").toObject().value("rowCount").toInteger());
        // One progress event is expected for each table, the last one having done equal to total.
        QCOMPARE(events.size(), 52);
        QCOMPARE(events.last().done, 52);
        QCOMPARE(events.last().total, 52);
        // counters are never lowered: the next brand gets an id above the one deleted
        const qint64 next = db->execute("INSERT INTO brands (name) VALUES ('after')").lastInsertId;
        QVERIFY(next > 9002);
    }

    // The change column is a small language read by the test below. "dialect:" and "format:" set
    // that key of meta, "text:" replaces the whole file, "cut:" drops that many bytes from its
    // end, and "set:table:column:json" puts a raw JSON value in the table's last row. The bare
    // words column, dangling and absent pick a prepared edit.
    void refusedBeforeAnythingIsDeleted_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("other engine") << "dialect:postgres"
                                      << "This backup was created on a different database engine (postgres) and cannot be restored here";
        QTest::newRow("other format") << "format:other" << "This file is not a valid Quvenda backup";
        QTest::newRow("no snapshot") << "text:[1,2]" << "This file is not a valid Quvenda backup";
        QTest::newRow("no meta") << "text:{\"tables\":{}}" << "This file is not a valid Quvenda backup";
        QTest::newRow("broken json") << "cut:200" << "Backup data is damaged (invalid JSON)";
        QTest::newRow("unknown column in the last table")
            << "column" << "Column \"no_such_column\" of table \"installment_contract_items\" in the backup does not exist in this database";
        QTest::newRow("reference to a missing row") << "dangling"
                                                    << "The backup is inconsistent: rows of table \"sale_items\" refer to missing rows of table \"sales\"";
        // Only the rows are taken out; tableOrder and the counts in meta still name sales, and
        // that contradiction is treated as damage.
        QTest::newRow("table listed but absent") << "absent" << "Backup data is damaged (invalid JSON)";
        // Row 9002 is the last fixture row of each table edited here, and the message names it by
        // its id, not by its position.
        const QString wrongKind = "The backup cannot be restored: column \"%1\" of row 9002 in table \"%2\" does not hold the kind "
                                  "of value this database expects";
        QTest::newRow("text for a real") << "set:sales:grand_total:\"lots\"" << wrongKind.arg("grand_total", "sales");
        QTest::newRow("text for an integer") << "set:sales:invoice_number:\"INV-ONE\"" << wrongKind.arg("invoice_number", "sales");
        QTest::newRow("text for a switch") << "set:products:is_active:\"yes\"" << wrongKind.arg("is_active", "products");
        QTest::newRow("fraction for an integer") << "set:products:is_active:0.5" << wrongKind.arg("is_active", "products");
        QTest::newRow("number for a text") << "set:products:name:12" << wrongKind.arg("name", "products");
        QTest::newRow("bytes for a text") << "set:brands:name:[1,2]" << wrongKind.arg("name", "brands");
        QTest::newRow("null where a value is needed")
            << "set:products:name:null"
            << "The backup cannot be restored: column \"name\" of row 9002 in table \"products\" is empty, but this database needs "
               "a value there";
        QTest::newRow("refused by a CHECK list")
            << "set:stock_movements:type:\"sideways\""
            << "The backup cannot be restored: column \"type\" of row 9002 in table \"stock_movements\" holds a value this "
               "database does not allow there";
        // No more than the program has ever let a shop store, so only a crafted file is refused.
        const QString characters = "The backup cannot be restored: column \"%1\" of row 9002 in table \"%2\" holds more than %3 "
                                   "characters";
        const QString kilobytes = "The backup cannot be restored: column \"%1\" of row 9002 in table \"%2\" holds more than %3 "
                                  "KB of text";
        // One letter past the limit. Each of these Arabic letters takes two bytes in UTF-8, 384 in
        // all, yet the limit is told in characters.
        QTest::newRow("a name past 191 characters")
            << "set:products:name:\"" + QString(192, QChar(0x0646)) + "\"" << characters.arg("name", "products", "191");
        QTest::newRow("a code past 191 characters")
            << "set:products:barcode:\"" + QString(192, 'x') + "\"" << characters.arg("barcode", "products", "191");
        QTest::newRow("a label past 255 characters")
            << "set:contacts:business_name:\"" + QString(256, 'x') + "\"" << characters.arg("business_name", "contacts", "255");
        // 256 * 1024 + 1 is 262145 bytes of plain letters, one more than 256 KB.
        QTest::newRow("notes past 256 KB") << "set:products:description:\"" + QString(256 * 1024 + 1, 'x') + "\""
                                           << kilobytes.arg("description", "products", "256");
        // The 22 characters in front of the base64 part carry this past 1 MB; the letters alone
        // would fill it exactly.
        QTest::newRow("a picture past 1 MB") << "set:products:image:\"data:image/png;base64," + QString(1024 * 1024, 'A') + "\""
                                             << kilobytes.arg("image", "products", "1024");
    }
    void refusedBeforeAnythingIsDeleted()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        QJsonObject snapshot = parsed(snapshotText());
        QJsonObject meta = snapshot.value("meta").toObject();
        QJsonObject tables = snapshot.value("tables").toObject();
        QByteArray text;
        if (change.startsWith("dialect:") || change.startsWith("format:")) {
            meta.insert(change.section(':', 0, 0), change.section(':', 1));
        } else if (change == "column" || change == "dangling") {
            // Both edits go into the last row of their table. The unknown column sits in the last
            // table of all, so it must be found before anything is deleted, however late it stands
            // in the file.
            const QString table = change == "column" ? "installment_contract_items" : "sale_items";
            QJsonArray rows = tables.value(table).toArray();
            QJsonObject row = rows.last().toObject();
            if (change == "column")
                row.insert("no_such_column", 1);
            else
                row.insert("sale_id", 777777);
            rows.replace(rows.size() - 1, row);
            tables.insert(table, rows);
        } else if (change == "absent") {
            tables.remove("sales");
        } else if (change.startsWith("set:")) {
            const QString table = change.section(':', 1, 1);
            QJsonArray rows = tables.value(table).toArray();
            QJsonObject row = rows.last().toObject();
            // A marker stands in for the value until the JSON is text, so that the data row can
            // give any JSON, such as 0.5 or a list, exactly as written.
            row.insert(change.section(':', 2, 2), "@value@");
            rows.replace(rows.size() - 1, row);
            tables.insert(table, rows);
        }
        snapshot.insert("meta", meta);
        snapshot.insert("tables", tables);
        // The edits to the objects are complete here; the three steps that follow work on the text
        // itself and so have to come after it.
        text = QJsonDocument(snapshot).toJson(QJsonDocument::Compact);
        if (change.startsWith("text:"))
            text = change.section(':', 1).toUtf8();
        if (change.startsWith("cut:"))
            text.chop(change.section(':', 1).toInt());
        // Section 3 runs to the end of the string, so a value with colons of its own, such as a
        // data:image/png address, stays whole.
        if (change.startsWith("set:"))
            text.replace("\"@value@\"", change.section(':', 3).toUtf8());

        // the database gets something the snapshot lacks, which must survive the failure
        QueryBuilder::open()->execute("INSERT INTO brands (name) VALUES ('kept')");
        // Taken after the extra brand is in, so the later comparison also covers a row the
        // snapshot does not know.
        const auto before = checksums();
        const QString error = restoreError(text);
        if (message.endsWith('*'))
            QVERIFY2(error.startsWith(message.chopped(1)), qPrintable(error));
        else
            QCOMPARE(error, message);
        QCOMPARE(checksums(), before);
        // SQLite holds this setting per connection, so after a refusal the connection the program
        // goes on using must still enforce references.
        QCOMPARE(QueryBuilder::open()->select("PRAGMA foreign_keys").value(0).toInt("foreign_keys"), 1);
    }

    // A backup of a shop that used every text to the full, as the program lets it (written by the
    // writer, whose format this does not change): names of 191 Arabic letters, labels of 255,
    // notes, a product's picture and the shop's logo as the forms make them. It restores, and
    // import takes it.
    void fullestTextsOfAShopRestore()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        const auto shared = QueryBuilder::open();
        // Exactly at the limit of 191, the counterpart of the 192 letters refused above; in UTF-8
        // it is 382 bytes, so a limit counted in bytes would wrongly refuse it.
        const QString name(191, QChar(0x0633));
        const QString picture = "data:image/jpeg;base64," + QString(700 * 1024, 'A');
        // 1000 * 1024 letters and the 22 characters before them make 1024022, just under the
        // 1048576 of 1 MB.
        const QString logo = "data:image/png;base64," + QString(1000 * 1024, 'B');
        shared->execute("UPDATE products SET name = ?, sku = ?, barcode = ?, description = ?, image = ? WHERE id = 9001",
                        {name, QString(191, 'S'), QString(191, '7'), QString(250 * 1024, 'n'), picture});
        shared->execute("UPDATE contacts SET name = ?, business_name = ?, address_line_1 = ? WHERE id = 9001",
                        {name, QString(255, QChar(0x0639)), QString(255, QChar(0x0645))});
        // 65536 letters of two bytes each make 128 KiB of UTF-8.
        shared->execute("UPDATE sales SET notes = ? WHERE id = 9001", {QString(64 * 1024, QChar(0x0645))});
        shared->execute("UPDATE users SET avatar = ? WHERE id = 9001", {picture});
        shared->execute("INSERT INTO settings (key, value) VALUES ('logo', ?)", {logo});
        const QStringList before = dump();
        const QByteArray text = snapshotText();
        // check() reports a refusal by throwing, so the call alone asserts that import accepts the
        // file.
        SnapshotRestorer::check(textSource(text));
        // Gives the restore something to bring back; otherwise the equal dumps at the end could
        // come from a restore that changed nothing.
        shared->execute("DELETE FROM sale_items");
        QCOMPARE(SnapshotRestorer().restore(textSource(text)).tables, int(catalog().tables().size()));
        QCOMPARE(dump(), before);
    }

    // Import reads a file the way restore writes it: whatever restore refuses (a value outside
    // a CHECK list, a reference to a row the file lacks, a text past its cap, a key twice),
    // import refuses with the same words, and nothing changes.
    void importRefusesWhatRestoreRefuses_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("a product type outside the list")
            << "products" << "product_type" << QByteArray("\"bogus\"")
            << "The backup cannot be restored: column \"product_type\" of row 9002 in table \"products\" holds a value this "
               "database does not allow there";
        QTest::newRow("a missing category")
            << "products" << "category_id" << QByteArray("777777")
            << "The backup is inconsistent: rows of table \"products\" refer to missing rows of table \"categories\"";
        // 15 MiB stays under the 16 MB limit for any single value, so the refusal has to come from
        // the column's own limit and can name the row.
        QTest::newRow("a name of 15 MiB")
            << "brands" << "name" << "\"" + QByteArray(15 << 20, 'x') + "\""
            << "The backup cannot be restored: column \"name\" of row 9002 in table \"brands\" holds more than 191 characters";
        // Relies on another sales row of the fixture already holding number 0. The star means that
        // the words are not fixed here: there must be an error, and the same one from both sides.
        QTest::newRow("an invoice number twice") << "sales" << "invoice_number" << QByteArray("0") << "*";
    }
    void importRefusesWhatRestoreRefuses()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QByteArray, value);
        QFETCH(QString, message);
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        QJsonObject snapshot = parsed(snapshotText());
        QJsonObject tables = snapshot.value("tables").toObject();
        QJsonArray rows = tables.value(table).toArray();
        QJsonObject row = rows.last().toObject();
        row.insert(column, "@value@");
        rows.replace(rows.size() - 1, row);
        tables.insert(table, rows);
        snapshot.insert("tables", tables);
        // The value goes in as raw JSON after serializing, so 777777 becomes a number and the
        // quoted ones become texts.
        const QByteArray text = QJsonDocument(snapshot).toJson(QJsonDocument::Compact).replace("\"@value@\"", value);

        const auto before = checksums();
        QString imported = QStringLiteral("(no error)");
        try {
            // Import is tried first and restore second on the same text and database, with one
            // checksum comparison at the end that covers both.
            SnapshotRestorer::check(textSource(text));
        } catch (const std::exception &error) {
            imported = errorText(error);
        }
        const QString restored = restoreError(text);
        // The heart of the test: import and restore have to agree word for word, whatever the
        // message is.
        QCOMPARE(imported, restored);
        if (message != QLatin1String("*"))
            QCOMPARE(restored, message);
        else
            QVERIFY2(restored != QLatin1String("(no error)"), qPrintable(restored));
        QCOMPARE(checksums(), before);
    }

    // A row's keys count toward its cap and none is longer than the schema's longest column
    // name: a key of a gigabyte is refused after a few bytes, in bounded memory.
    void rowKeysAreBounded()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        // The marker stands inside a key here, not a value; the text around it becomes the prefix
        // and suffix of a generated file. The row's id comes before it, which lets the error name
        // row 1.
        const QByteArray text = withBrandRows("[{\"id\":1,\"@key@\":1}]");
        const QByteArray prefix = text.left(text.indexOf("@key@"));
        const QByteArray suffix = text.mid(text.indexOf("@key@") + 5);
        const auto before = checksums();
        // Resets the peak after the fixture is built, so that the figure read below belongs to the
        // refused restore and not to the setup.
        resetPeakMemory();
        QString error;
        try {
            // The key would be 2^30 letters, 1024 MiB, so a reader that gathered it whole could
            // not stay under the 200 MiB checked below.
            SnapshotRestorer().restore(generated(prefix, "k", qint64(1) << 30, suffix));
        } catch (const std::exception &e) {
            error = errorText(e);
        }
        QCOMPARE(error, QString("The backup cannot be restored: row 1 of table \"brands\" names a column that does not exist in "
                                "this database"));
        QVERIFY2(peakMemoryMiB() < 200, qPrintable(QString::number(peakMemoryMiB())));
        // The same key twice in one row counts as damage: neither of the two names is silently
        // preferred.
        QCOMPARE(restoreError(withBrandRows("[{\"id\":1,\"name\":\"a\",\"name\":\"b\"}]")),
                 QString("Backup data is damaged (invalid JSON)"));
        QCOMPARE(checksums(), before);
    }

    // Values reach SQLite from the JSON text without a detour through strings: every escape,
    // every kind of value and the difference between empty and missing must survive. The
    // columns have no declared type, so that every kind of value is one they accept.
    void valuesKeepTheirTextAndType_data()
    {
        // The json column is pasted into the file as it stands. The expected column uses the form
        // of columnValues(), or the word damaged where the whole file must be refused.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("quote, backslash and short escapes")
            << "description" << QByteArray("\"say \\\"hi\\\" \\\\ \\/ \\b\\f\\n\\r\\t end\"")
            << textCell("say \"hi\" \\ / \b\f\n\r\t end");
        QTest::newRow("unicode escapes") << "description" << QByteArray("\"\\u0645\\u0631\\u062D\\u0628\\u0627 \\u00e9 \\u20AC\"")
                                         << textCell("مرحبا é €");
        // The same emoji written once as a pair of escapes and once as its four raw bytes must end
        // up as the same bytes.
        QTest::newRow("surrogate pair and raw four-byte text")
            << "description" << QByteArray("\"\\ud83d\\ude00|" "\xF0\x9F\x98\x80\"") << textCell("\xF0\x9F\x98\x80|\xF0\x9F\x98\x80");
        QTest::newRow("raw arabic text") << "description" << QByteArray("\"نص عربي «مقتبس»\"") << textCell("نص عربي «مقتبس»");
        // Each round adds 9 bytes of JSON, 6300 in all, while textSource() hands out at most 1000
        // at a time. As 1000 is 111 * 9 + 1, each full piece ends one byte further into the unit
        // than the one before, so the cuts fall at different places in the escapes.
        QByteArray longJson = "\"";
        QByteArray longText;
        for (int i = 0; i < 700; ++i) {
            longJson += "\\u00e9\\\"x";
            longText += "é\"x";
        }
        longJson += '"';
        QTest::newRow("escapes across read pieces") << "description" << longJson << textCell(longText);
        QTest::newRow("empty text is not null") << "description" << QByteArray("\"\"") << "text:";
        QTest::newRow("null") << "description" << QByteArray("null") << "null:NULL";
        QTest::newRow("empty byte list is not null") << "description" << QByteArray("[]") << "blob:";
        QTest::newRow("byte list") << "description" << QByteArray("[0, 1,127,128 ,255]") << "blob:00017F80FF";
        // The literal is split because b is a hex digit and would otherwise be taken into the \xFE
        // escape. Each of the two bad bytes becomes a replacement character of its own.
        QTest::newRow("invalid UTF-8 replaced") << "description" << QByteArray("\"a\xFF\xFE" "b\"") << textCell("a\uFFFD\uFFFDb");
        QTest::newRow("largest integer") << "is_active" << QByteArray("9223372036854775807") << "integer:9223372036854775807";
        QTest::newRow("smallest integer") << "is_active" << QByteArray("-9223372036854775808") << "integer:-9223372036854775808";
        // One more than the largest 64-bit integer: it must turn into a real, not wrap round to a
        // negative number.
        QTest::newRow("beyond 64 bits is a real") << "is_active" << QByteArray("9223372036854775808") << "real:9.2233720368547758078e+18";
        QTest::newRow("real") << "is_active" << QByteArray("-2.5e-3") << "real:-0.0025";
        QTest::newRow("true and false") << "is_active" << QByteArray("true") << "integer:1";
        QTest::newRow("lone low surrogate") << "description" << QByteArray("\"\\udc00\"") << "damaged";
        QTest::newRow("high surrogate without its pair") << "description" << QByteArray("\"\\ud83dx\"") << "damaged";
        // A byte list holds 0 to 255, so 256 is refused and not cut down to 0.
        QTest::newRow("byte out of range") << "description" << QByteArray("[256]") << "damaged";
    }
    void valuesKeepTheirTextAndType()
    {
        QFETCH(QString, column);
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        TestDataDir dir;
        MigrationRunner::migrate();
        // A column with no declared type has no affinity that converts what is put in, so SQLite
        // stores each value in the kind it was given. The default on is_active shows whether a
        // missing key was left to the database.
        QueryBuilder::open()->execute("CREATE TABLE samples (id INTEGER PRIMARY KEY, name TEXT, description, is_active DEFAULT 1)");
        QueryBuilder::open()->execute("INSERT INTO brands (name) VALUES ('kept')");
        // The second row leaves the tested column out, so each case also checks a missing key next
        // to a given one.
        const QByteArray text = withRows("samples", "[{\"id\":1,\"name\":\"first\",\"" + column.toUtf8() + "\":" + json
                                                    + "},{\"id\":2,\"name\":\"second\"}]");
        // A damaged value must stop the whole restore, so only the message and the untouched data
        // are checked; there is no restored cell to look at.
        if (expected == QLatin1String("damaged")) {
            const QStringList before = dump();
            QCOMPARE(restoreError(text), QString("Backup data is damaged (invalid JSON)"));
            QCOMPARE(dump(), before);
            return;
        }
        SnapshotRestorer().restore(textSource(text));
        // What a missing key should leave behind: the default 1 for is_active, and NULL for
        // description, which has no default.
        const QString untouched = column == QLatin1String("is_active") ? "integer:1" : "null:NULL";
        QCOMPARE(columnValues(column, "samples"), (QStringList{expected, untouched}));
    }

    // Rows of one table with other keys, in another order, or more than one statement holds.
    void rowsOfOtherShapesInOneTable()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        QByteArray rows = "[";
        QStringList names, descriptions, actives;
        // Three shapes follow one another: ids 1 to 400 with a description, 401 to 450 with name
        // before id and no description, 451 to 700 with is_active 0 and a null description. A
        // value bound by the position of an earlier shape would land in the wrong column.
        for (int id = 1; id <= 700; ++id) {
            const QByteArray n = QByteArray::number(id);
            if (id > 1)
                rows += ',';
            if (id <= 400) {
                rows += "{\"id\":" + n + ",\"name\":\"b" + n + "\",\"description\":\"d" + n + "\"}";
                descriptions.append(textCell("d" + n));
                // These rows do not give is_active, so the column's default of 1 is expected.
                actives.append("integer:1");
            } else if (id <= 450) {
                rows += "{\"name\":\"b" + n + "\",\"id\":" + n + "}";
                descriptions.append("null:NULL");
                actives.append("integer:1");
            } else {
                rows += "{\"id\":" + n + ",\"name\":\"b" + n + "\",\"is_active\":0,\"description\":null}";
                descriptions.append("null:NULL");
                actives.append("integer:0");
            }
            names.append(textCell("b" + n));
        }
        rows += ']';
        SnapshotRestorer().restore(textSource(withBrandRows(rows)));
        // Each list was built in id order, the order columnValues() reads in, so a lost, doubled
        // or swapped row shows up in one of the three.
        QCOMPARE(columnValues("name"), names);
        QCOMPARE(columnValues("description"), descriptions);
        QCOMPARE(columnValues("is_active"), actives);
    }

    void failedInsertLeavesTheDataAsItWas()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        const QStringList before = dump();
        // Both rows have id 1, so "row 1" is the id in the message; the row refused is the second
        // in the file.
        QCOMPARE(restoreError(withBrandRows("[{\"id\":1,\"name\":\"a\"},{\"id\":1,\"name\":\"b\"}]")),
                 QString("The backup cannot be restored: row 1 of table \"brands\" was refused by the database: UNIQUE "
                         "constraint failed: brands.id"));
        QCOMPARE(dump(), before);
    }

    // A restored table's unique keys are made once its rows are in; a duplicate is still
    // named by the row a row-by-row restore refuses first (the first, in the file's order,
    // whose key an earlier row holds), in the database's words, and nothing is changed.
    void duplicateKeysNamedByRow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QString>("error");
        // The first place takes the row's id, or # and its position when the row has none; the
        // last takes the columns as SQLite lists them.
        const QString refused("The backup cannot be restored: row %1 of table \"%2\" was refused by the database: "
                              "UNIQUE constraint failed: %3");
        QTest::newRow("a uuid twice")
            << "brands" << QByteArray(R"([{"id":1,"uuid":"u1","name":"a"},{"id":2,"uuid":"u2","name":"b"},)"
                                      R"({"id":3,"uuid":"u1","name":"c"}])")
            << refused.arg("3", "brands", "brands.uuid");
        // Brand names are unique regardless of letter case, so SUMAC clashes with Sumac.
        QTest::newRow("a name again in other letters")
            << "brands" << QByteArray(R"([{"id":1,"name":"Sumac"},{"id":2,"name":"SUMAC"}])")
            << refused.arg("2", "brands", "brands.name");
        // Row 2 repeats a name and row 3 a uuid. Row 2 has to be named even if the uuid key is the
        // first one made and finds its own duplicate.
        QTest::newRow("the first of two keys' duplicates")
            << "brands" << QByteArray(R"([{"id":1,"uuid":"u1","name":"a"},{"id":2,"uuid":"u2","name":"A"},)"
                                      R"({"id":3,"uuid":"u1","name":"c"}])")
            << refused.arg("2", "brands", "brands.name");
        // The file gives id 5 before id 3, so row 3 is the one that came second. Picking the
        // higher id would wrongly name row 5.
        QTest::newRow("rows out of id order")
            << "brands" << QByteArray(R"([{"id":5,"uuid":"u1","name":"a"},{"id":3,"uuid":"u1","name":"b"}])")
            << refused.arg("3", "brands", "brands.uuid");
        // With no ids to go by, the row is named by its position counted from 1: the third name
        // repeats the first.
        QTest::newRow("rows without ids")
            << "brands" << QByteArray(R"([{"name":"a"},{"name":"b"},{"name":"A"}])")
            << refused.arg("#3", "brands", "brands.name");
        // Row 3 fails on its own as it goes in, before the unique keys are made, yet the earlier
        // duplicate in row 2 has to win.
        QTest::newRow("a row the database refuses after the duplicate")
            << "brands" << QByteArray(R"([{"id":1,"name":"a"},{"id":2,"name":"A"},{"id":3,"name":null,"uuid":"x"}])")
            << refused.arg("2", "brands", "brands.name");
        // As above, but row 3 is already refused while the file is being read, an even earlier
        // stage than the insert.
        QTest::newRow("a value the reader refuses after the duplicate")
            << "brands" << QByteArray(R"([{"id":1,"name":"a"},{"id":2,"name":"A"},{"id":3,"name":"c","is_active":"yes"}])")
            << refused.arg("2", "brands", "brands.name");
        // Only both columns together must be unique: row 2 shares just the branch with row 1 and
        // is fine, while row 3 repeats the pair.
        QTest::newRow("a pair of columns")
            << "product_branches"
            << QByteArray(R"([{"id":1,"product_id":9001,"branch_id":9001},{"id":2,"product_id":9002,"branch_id":9001},)"
                          R"({"id":3,"product_id":9001,"branch_id":9001}])")
            << refused.arg("3", "product_branches", "product_branches.product_id, product_branches.branch_id");
    }

    void duplicateKeysNamedByRow()
    {
        QFETCH(QString, table);
        QFETCH(QByteArray, rows);
        QFETCH(QString, error);
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        const QStringList before = dump();
        QCOMPARE(restoreError(withRows(table, rows)), error);
        QCOMPARE(dump(), before);
        const QFileInfo file(BackupOperations::databasePath());
        // Names that start with a dot count as hidden, so without the Hidden filter leftovers
        // would not be listed and the check would pass for nothing.
        QCOMPARE(file.dir().entryList({".restore-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    }

    // The sales summary is made again from the documents the restore leaves: those of the
    // snapshot, or the database's own where the snapshot holds none.
    void summaryMadeFromTheDocuments_data()
    {
        QTest::addColumn<bool>("salesInSnapshot");
        QTest::newRow("documents restored") << true;
        QTest::newRow("documents kept") << false;
    }

    void summaryMadeFromTheDocuments()
    {
        QFETCH(bool, salesInSnapshot);
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        auto db = QueryBuilder::open();
        QJsonObject snapshot = parsed(snapshotText());
        // The document tables are taken out of the rows, the counts and the order alike. One left
        // in the order without its rows would make the file count as damaged.
        if (!salesInSnapshot) {
            QJsonObject tables = snapshot.value("tables").toObject();
            QJsonObject meta = snapshot.value("meta").toObject();
            QJsonObject counts = meta.value("counts").toObject();
            QJsonArray order;
            const QStringList documents{"sales", "sale_items", "sale_returns", "sale_return_items"};
            for (const QString &table : documents) {
                tables.remove(table);
                counts.remove(table);
            }
            for (const QJsonValue &table : meta.value("tableOrder").toArray())
                if (!documents.contains(table.toString()))
                    order.append(table);
            meta.insert("counts", counts);
            meta.insert("tableOrder", order);
            snapshot.insert("meta", meta);
            snapshot.insert("tables", tables);
        }
        // Empties the summary and then changes the quantities, so neither the old summary nor one
        // made from the wrong documents can match what is expected.
        db->execute("DELETE FROM summary_product_days");
        db->execute("UPDATE sale_items SET quantity = quantity + 1");
        QCOMPARE(restoreError(QJsonDocument(snapshot).toJson(QJsonDocument::Compact)), QString("(no error)"));
        const QString summary = "SELECT * FROM summary_product_days ORDER BY day, branch_id, product_id";
        const QList<QStringList> restored = texts(summary);
        QVERIFY(!restored.isEmpty());
        // Makes the summary anew from the documents now in the database and uses that as the
        // yardstick for the one the restore left.
        productdays::rebuild(*db, SqlDialect::Sqlite);
        QCOMPARE(texts(summary), restored);
        // INDEXED BY makes SQLite use the named index or fail, so an equal count shows that the
        // index exists and holds every row.
        QCOMPARE(texts("SELECT count(*) FROM summary_product_days INDEXED BY idx_summary_product_days_product "
                       "WHERE product_id > 0"),
                 QList<QStringList>{{QString::number(restored.size())}});
        QCOMPARE(texts("PRAGMA integrity_check"), QList<QStringList>{{"ok"}});
    }

    // A restore of a fresh shop's own snapshot leaves its counters as they were: the empty
    // tables take none.
    void countersOfEmptyTablesStayAbsent()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        // SQLite keeps the counters of AUTOINCREMENT tables in sqlite_sequence and adds a table's
        // line at its first insert. A line written for an empty table, even with 0, would
        // therefore show as a difference.
        const QString sequences = "SELECT name || ':' || seq FROM sqlite_sequence ORDER BY name";
        const QList<QStringList> before = texts(sequences);
        QCOMPARE(restoreError(snapshotText()), QString("(no error)"));
        QCOMPARE(texts(sequences), before);
    }

    // The tables are written at once, each by a writer of its own: when several are refused,
    // the one named is the first in the file's order, as a restore of one row after the
    // other would name it, whichever writer met its refusal first.
    void refusalsNamedInTheFilesOrder_data()
    {
        QTest::addColumn<int>("brands");
        QTest::newRow("a small first table") << 3;
        // With 20000 good rows first, the clash in the last table is likely to be met long before
        // the one in brands, which is still the one to be named.
        QTest::newRow("a first table still written while the last is refused") << 20000;
    }

    void refusalsNamedInTheFilesOrder()
    {
        QFETCH(int, brands);
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        const QStringList before = dump();
        QByteArray rows = "[";
        for (int id = 1; id <= brands; ++id)
            rows += "{\"id\":" + QByteArray::number(id) + ",\"name\":\"b" + QByteArray::number(id) + "\"},";
        // Each row before this one ends with a comma, so this closes the list. B1 clashes with b1
        // of row 1 because letter case does not count; with 3 good rows the clash is row 4.
        rows += "{\"id\":" + QByteArray::number(brands + 1) + ",\"name\":\"B1\"}]";
        // The other table needs only two rows to fail, both with id 1, so its refusal comes
        // quickly.
        const QByteArray text =
            withTablesRows({{"brands", rows}, {"installment_contract_items", "[{\"id\":1},{\"id\":1}]"}});
        QCOMPARE(restoreError(text),
                 QString("The backup cannot be restored: row %1 of table \"brands\" was refused by the database: UNIQUE "
                         "constraint failed: brands.name")
                     .arg(brands + 1));
        QCOMPARE(dump(), before);
        const QFileInfo file(BackupOperations::databasePath());
        QCOMPARE(file.dir().entryList({".restore-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    }

    // The restore sets indexes and full-text triggers aside while rows go in: whether it
    // commits or is refused half-way, the schema is the one it found, every index agrees with
    // its table and the label search finds what it found before.
    void schemaAndSearchIndexSurviveRestore_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("restored") << false;
        QTest::newRow("refused half-way") << true;
    }

    void schemaAndSearchIndexSurviveRestore()
    {
        QFETCH(bool, refused);
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        auto db = QueryBuilder::open();
        db->execute("UPDATE products SET name = 'Zaatar mix 250g' WHERE id = 9001");
        // Leaves out entries without SQL text, such as the indexes SQLite makes itself for unique
        // keys.
        const QString schemaSql = "SELECT type || ' ' || name || ' ' || tbl_name || ' ' || sql FROM sqlite_master "
                                  "WHERE sql IS NOT NULL ORDER BY type, name";
        // The phrase begins inside one word and ends inside the next, so it is found only by an
        // index that matches any part of a name.
        const QString search = "SELECT rowid FROM fts_products WHERE fts_products MATCH '\"atar mi\"' ORDER BY rowid";
        const QList<QStringList> schema = texts(schemaSql);
        // Makes sure the schema text really holds a plain index; comparing two lists without any
        // would say nothing about their return.
        QVERIFY(std::any_of(schema.cbegin(), schema.cend(),
                            [](const QStringList &row) { return row.value(0).contains("CREATE INDEX idx_products_parent_name"); }));
        QCOMPARE(texts(search), QList<QStringList>{{"9001"}});
        QByteArray text = snapshotText();
        if (refused) // the last table's rows clash: every other table is in by then
            text = withRows("installment_contract_items", "[{\"id\":1},{\"id\":1}]");
        // Comes after the snapshot, so the old name can be found again only if the restore brought
        // it back. When the restore is refused, the product stays 'changed' and the search finds
        // nothing.
        db->execute("UPDATE products SET name = 'changed' WHERE id = 9001");

        const QString error = restoreError(text);
        // One line for both cases: a message that starts this way is expected exactly when the row
        // is marked refused.
        QCOMPARE(error.startsWith("The backup cannot be restored"), refused);
        QCOMPARE(texts(schemaSql), schema);
        QCOMPARE(texts("PRAGMA integrity_check"), QList<QStringList>{{"ok"}});
        // A command to the full-text index in the form of an insert: it adds nothing and fails if
        // the index disagrees with its content.
        db->execute("INSERT INTO fts_products (fts_products) VALUES ('integrity-check')");
        QCOMPARE(texts(search), refused ? QList<QStringList>{} : QList<QStringList>{{"9001"}});
        // the triggers are back: a change is found at once
        db->execute("UPDATE products SET name = 'Sumac 100g' WHERE id = 9002");
        QCOMPARE(texts("SELECT rowid FROM fts_products WHERE fts_products MATCH 'umac'"), QList<QStringList>{{"9002"}});
    }

    // The table the backup counts the most rows of has its plain indexes made in the restored
    // file after its rows, not copied with them: they are all there and agree with the rows,
    // also when its rows are refused or the table is counted but carries no rows.
    void largestTablesIndexesMadeAfterItsRows_data()
    {
        QTest::addColumn<QString>("rows"); // the table's rows as given; empty: the snapshot's
        QTest::addColumn<bool>("refused");
        QTest::newRow("restored") << QString() << false;
        QTest::newRow("no rows") << QString("[]") << false;
        // Two rows with the same id, so the table whose indexes are made late is also the one
        // refused.
        QTest::newRow("refused") << QString("[{\"id\":1,\"product_id\":9001},{\"id\":1,\"product_id\":9001}]") << true;
    }

    void largestTablesIndexesMadeAfterItsRows()
    {
        QFETCH(QString, rows);
        QFETCH(bool, refused);
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        auto db = QueryBuilder::open();
        const QString table = "stock_movements";
        const QString schemaSql = "SELECT type || ' ' || name || ' ' || tbl_name || ' ' || sql FROM sqlite_master "
                                  "WHERE sql IS NOT NULL ORDER BY type, name";
        const QList<QStringList> schema = texts(schemaSql);
        // Origin c means made by a CREATE INDEX statement. The test needs several such indexes
        // that are not unique, or there would be nothing to make afterwards.
        QVERIFY(texts("SELECT name FROM pragma_index_list('stock_movements') WHERE origin = 'c' AND \"unique\" = 0").size() > 1);
        QJsonObject snapshot = parsed(snapshotText());
        QJsonObject meta = snapshot.value("meta").toObject();
        QJsonObject counts = meta.value("counts").toObject();
        // Only the count in meta is raised, far above any other, so stock_movements is taken for
        // the largest table without millions of rows in the file.
        counts.insert(table, 5000000);
        meta.insert("counts", counts);
        snapshot.insert("meta", meta);
        if (!rows.isEmpty()) {
            QJsonObject tables = snapshot.value("tables").toObject();
            tables.insert(table, "@rows@");
            snapshot.insert("tables", tables);
        }
        // When no rows are given the marker was never put in, so the replacement finds nothing and
        // the snapshot's own rows stay.
        const QByteArray text = QJsonDocument(snapshot).toJson(QJsonDocument::Compact).replace("\"@rows@\"", rows.toUtf8());
        const QList<QStringList> before = texts("SELECT count(*) FROM stock_movements");

        QCOMPARE(restoreError(text).startsWith("The backup cannot be restored"), refused);
        QCOMPARE(texts(schemaSql), schema);
        QCOMPARE(texts("PRAGMA integrity_check"), QList<QStringList>{{"ok"}});
        const QList<QStringList> count = texts("SELECT count(*) FROM stock_movements");
        // Only the case with an empty list ends at 0: a refusal leaves the old rows, and the plain
        // restore brings the same number back.
        QCOMPARE(count, rows == "[]" ? QList<QStringList>{{"0"}} : before);
        // The count goes through the named index, so it fails if the index is missing and differs
        // if the index lacks rows.
        QCOMPARE(texts("SELECT count(*) FROM stock_movements INDEXED BY idx_stock_movements_list"), count);
    }

    // The restored database is made whole beside the shop's and put in its place: what no
    // snapshot carries stays as it was (the migrations done, the header's numbers, the log
    // mode, every id ever handed out), nothing of the making is left beside the file, and a
    // refused restore leaves the database byte for byte what it read.
    void whatNoSnapshotCarriesStays_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("restored") << false;
        QTest::newRow("refused at the last table") << true;
    }

    void whatNoSnapshotCarriesStays()
    {
        QFETCH(bool, refused);
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        auto db = QueryBuilder::open();
        // A number kept in the database file's header and in no table, so a snapshot of rows
        // cannot carry it.
        db->execute("PRAGMA user_version = 7");
        // a brand handed out id 20000 and deleted since: no restored or later row takes it
        db->execute("INSERT INTO brands (id, name) VALUES (20000, 'gone')");
        db->execute("DELETE FROM brands WHERE id = 20000");
        const QString sequences = "SELECT name || ':' || seq FROM sqlite_sequence ORDER BY name";
        const QList<QStringList> migrations = texts("SELECT id, name FROM migrations ORDER BY id");
        const QList<QStringList> counters = texts(sequences);
        // Checks the setup: the counter still stands at 20000 although the row is gone, which is
        // what the restore has to preserve.
        QVERIFY(counters.contains(QStringList{"brands:20000"}));
        // The refused variant spoils the last table in the order, so the failure comes as late as
        // a clash of rows can.
        const QByteArray text = refused ? withRows("installment_contract_items", "[{\"id\":1},{\"id\":1}]") : snapshotText();
        const QStringList before = dump();

        QCOMPARE(restoreError(text).startsWith("The backup cannot be restored"), refused);
        // The plain restore is checked through the counters, header and integrity below; a full
        // comparison of the data is needed only where nothing may have changed.
        if (refused)
            QCOMPARE(dump(), before);
        QCOMPARE(texts("SELECT id, name FROM migrations ORDER BY id"), migrations);
        QCOMPARE(texts(sequences), counters);
        QCOMPARE(texts("PRAGMA user_version"), QList<QStringList>{{"7"}});
        // The log mode is stored in the file itself, so a newly made file would not be in WAL mode
        // unless it was set there.
        QCOMPARE(texts("PRAGMA journal_mode"), QList<QStringList>{{"wal"}});
        QCOMPARE(texts("PRAGMA integrity_check"), QList<QStringList>{{"ok"}});
        // 20001 proves that the counter is in use and not merely written down: counting on from
        // the restored brands would give a lower id.
        db->execute("INSERT INTO brands (name) VALUES ('next')");
        QCOMPARE(texts("SELECT id FROM brands WHERE name = 'next'"), QList<QStringList>{{"20001"}});
        const QFileInfo file(BackupOperations::databasePath());
        QCOMPARE(file.dir().entryList({".restore-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    }

    void tablesOutsideEitherSide()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        QJsonObject snapshot = parsed(snapshotText());
        QJsonObject tables = snapshot.value("tables").toObject();
        QJsonObject meta = snapshot.value("meta").toObject();
        // a table this schema does not have is skipped; a table the snapshot does not hold keeps its rows
        tables.insert("retired_table", QJsonArray{QJsonObject{{"id", 1}}});
        tables.remove("warranties");
        QJsonObject counts = meta.value("counts").toObject();
        counts.remove("warranties");
        counts.insert("retired_table", 1);
        meta.insert("counts", counts);
        QJsonArray order;
        // keys() gives the names in alphabetical order, not in reference order, so the restore
        // also has to cope with a table listed before one it refers to.
        for (const QString &name : counts.keys())
            order.append(name);
        meta.insert("tableOrder", order);
        // meta after the tables, as another writer may order keys
        const QByteArray text = "{\"tables\":" + QJsonDocument(tables).toJson(QJsonDocument::Compact) + ",\"meta\":"
                                + QJsonDocument(meta).toJson(QJsonDocument::Compact) + "}";
        auto db = QueryBuilder::open();
        db->execute("INSERT INTO warranties (name, duration_value, duration_type) VALUES ('stays', 1, 'years')");
        const qint64 warranties = db->select("SELECT COUNT(*) AS n FROM warranties").value(0).toInt("n");
        // The two fixture brands can only come back through the restore, which shows that the rest
        // of the file was applied.
        db->execute("DELETE FROM brands");
        const auto result = SnapshotRestorer().restore(textSource(text));
        // 52 tables less the warranties taken out; the retired table is skipped and not counted.
        QCOMPARE(result.tables, 51);
        QCOMPARE(db->select("SELECT COUNT(*) AS n FROM warranties").value(0).toInt("n"), warranties);
        QCOMPARE(db->select("SELECT COUNT(*) AS n FROM brands").value(0).toInt("n"), 2);
    }

    // What the writers of either engine put in a file keeps restoring: a whole real in a real
    // column stays a real, an integer there becomes one, a whole real in an integer column an
    // integer, NULL where NULL is allowed; a date-time column takes its text.
    void valuesTheWritersWriteStillRestore()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        // The rows are given as text so that 1.0 and 5 reach the restorer just as they are
        // written. In the result sale_price has turned from 5 into the real 5.0, and is_active
        // from 1.0 into the integer 1.
        SnapshotRestorer().restore(textSource(withRows(
            "products", "[{\"id\":1,\"name\":\"p\",\"cost_price\":1.0,\"sale_price\":5,\"is_active\":1.0,"
                        "\"description\":null,\"created_at\":\"2025-03-14 09:30:05\"}]")));
        QCOMPARE(texts("SELECT typeof(cost_price) || ':' || quote(cost_price), typeof(sale_price) || ':' || quote(sale_price), "
                       "typeof(is_active) || ':' || is_active, typeof(description), created_at FROM products"),
                 (QList<QStringList>{{"real:1.0", "real:5.0", "integer:1", "null", "2025-03-14 09:30:05"}}));
    }

    // A value far past the cap is refused once the cap is passed: the rest of the text is never
    // read, and memory stays far below what the value would need.
    void oversizedValuesRefusedInBoundedMemory_data()
    {
        QTest::addColumn<QByteArray>("unit");
        QTest::addColumn<qint64>("times");
        QTest::addColumn<QString>("message");
        const QString column = "The backup cannot be restored: column \"description\" of table \"brands\" holds a value larger "
                               "than 16 MB, more than any record needs";
        QTest::newRow("text of 1 GiB") << QByteArray("x") << (qint64(1) << 30) << column;
        // Six bytes of JSON stand for one letter of two bytes, so about 1.5 GiB of file would
        // still decode to 512 MiB, far past the limit.
        QTest::newRow("escaped text") << QByteArray("\\u00e9") << (qint64(1) << 28) << column;
        QTest::newRow("byte list of 512 MiB") << QByteArray("7,") << (qint64(1) << 29) << column;
    }
    void oversizedValuesRefusedInBoundedMemory()
    {
        QFETCH(QByteArray, unit);
        QFETCH(qint64, times);
        QFETCH(QString, message);
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        // A unit that ends with a comma is a list item, so the value is wrapped in brackets and
        // not in quotes.
        const bool bytes = unit.endsWith(',');
        const QByteArray text = withBrandRows("[{\"id\":1,\"name\":\"a\",\"description\":@value@}]");
        const QByteArray prefix = text.left(text.indexOf("@value@")) + (bytes ? "[" : "\"");
        // The repeated unit leaves a comma at the end, so one more 7 is needed before the bracket
        // for the list to be valid JSON. The 7 in mid() is the length of the marker.
        const QByteArray suffix = (bytes ? "7]" : "\"") + text.mid(text.indexOf("@value@") + 7);
        const auto before = checksums();
        resetPeakMemory();
        QString error;
        try {
            SnapshotRestorer().restore(generated(prefix, unit, times, suffix));
        } catch (const std::exception &e) {
            error = errorText(e);
        }
        QCOMPARE(error, message);
        qInfo("peak memory of the refused restore: %.0f MiB", peakMemoryMiB());
        QVERIFY2(peakMemoryMiB() < 200, qPrintable(QString::number(peakMemoryMiB())));
        QCOMPARE(checksums(), before);
        if (bytes)
            return; // a list that is skipped keeps nothing
        // the same cap without a column to name: a text in a table that is skipped
        const QByteArray skipped = "{\"meta\":{\"format\":\"quvenda-backup\",\"tableOrder\":[\"brands\"]},\"tables\":{\"retired\":[{\"a\":";
        try {
            // The generated file is complete and well formed, so it can be refused only for its
            // size and not as damaged JSON.
            SnapshotRestorer().restore(generated(skipped + "\"", unit, times, "\"}]}}"));
            QFAIL("restored");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), QString("The backup cannot be restored: it holds a value larger than 16 MB, more than any record needs"));
        }
        // The peak was not reset in between, so this bound covers both refused restores.
        QVERIFY(peakMemoryMiB() < 200);
        QCOMPARE(checksums(), before);
    }

    void rowsPastTheRowCapRefused()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        // The id comes first, so it is known by the time the limit is passed and the message can
        // name row 7.
        QByteArray row = "{\"id\":7";
        const QByteArray value = "\"" + QByteArray(15 << 20, 'x') + "\"";
        // Five values of 15 MiB make 75 MiB: each is under the 16 MB for one value, but together
        // they pass the 64 MB for a row. The name is also far over its 191 characters, yet the
        // row's size is what gets reported.
        for (const char *column : {"uuid", "name", "description", "created_at", "updated_at"})
            row += ",\"" + QByteArray(column) + "\":" + value;
        row += '}';
        QCOMPARE(restoreError(withBrandRows("[" + row + "]")),
                 QString("The backup cannot be restored: row 7 of table \"brands\" is larger than 64 MB"));
    }

    void snapshotIsOneConsistentView()
    {
        TestDataDir dir;
        MigrationRunner::migrate();
        fillEveryTable();
        auto db = QueryBuilder::open();
        bool wrote = false;
        // Branches is the first table in the order and brands the second, so the insert happens
        // when the brands are still to be read. Only a view fixed at the start keeps the new brand
        // out.
        const QByteArray text = snapshotText([&](const BackupProgress &p) {
            // a sale lands while the snapshot is half-way: it must not be in it
            if (!wrote && p.table == "branches") {
                db->execute("INSERT INTO brands (name) VALUES ('during the snapshot')");
                wrote = true;
            }
        });
        // If the callback never met that table, no brand would have been added and the checks
        // below would pass without testing anything.
        QVERIFY(wrote);
        const QJsonObject snapshot = parsed(text);
        QCOMPARE(snapshot.value("tables").toObject().value("brands").toArray().size(), 2);
        // The count has to come from the same view as the rows: counting afresh after the insert
        // would give 3.
        QCOMPARE(snapshot.value("meta").toObject().value("counts").toObject().value("brands").toInt(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSnapshot)
#include "tst_Snapshot.moc"
