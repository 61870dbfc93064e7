/*
 * Tests the ZIP code from both sides: archives made by the writer are checked at fixed offsets and
 * read back, while archives built by hand or damaged show what the readers accept and refuse.
 * Writing goes through zipFiles or a ZipWriter, where a streamed entry needs beginEntry, write and
 * endEntry before finish. Reading goes through unzip, ZipReader and ZipDirectory. Fixed seeds make
 * the random data repeat from run to run. The locale set at the start is state shared by the
 * tests, because refusals are compared as English text.
 */
#include "app/archive/Zip.h"
#include "app/archive/ZipDirectory.h"
#include "app/archive/ZipFormat.h"
#include "app/archive/ZipMutations.h"
#include "app/archive/ZipReader.h"
#include "app/archive/ZipWriter.h"
#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/rules/FailureText.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The names repeat every 97 rows, so deflate has much to shorten, while the running ids keep the
// rows different. With no rows the result is an empty array.
QByteArray bigJson(int rows)
{
    QByteArray json = "[";
    for (int i = 0; i < rows; ++i)
        json += (i ? "," : "") + QByteArray("{\"id\":") + QByteArray::number(i) + ",\"name\":\"product " + QByteArray::number(i % 97) + "\"}";
    return json + "]";
}

// Bytes that deflate cannot shorten, the same in each run because the seed is fixed. The generator
// fills whole 32-bit words, so n must be a multiple of 4, as 4096 and 3000 are; a remainder would
// stay uninitialized.
QByteArray randomBytes(qsizetype n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), n / 4);
    return bytes;
}

// Builds one local entry without a central directory, so a test can state flags and methods
// freely. Both size fields take the length of the data as passed, even when the method says
// deflate. Fields not set here, such as the CRC at offset 14 and the extra length at 28, stay
// zero.
QByteArray localHeader(quint16 flags, quint16 method, QByteArrayView name, QByteArrayView data)
{
    QByteArray h(zip::LocalHeaderSize, '\0');
    zip::putU32(h.data(), zip::LocalHeaderSignature);
    zip::putU16(h.data() + 4, 20);
    zip::putU16(h.data() + 6, flags);
    zip::putU16(h.data() + 8, method);
    zip::putU32(h.data() + 18, quint32(data.size()));
    zip::putU32(h.data() + 22, quint32(data.size()));
    zip::putU16(h.data() + 26, quint16(name.size()));
    return h + name.toByteArray() + data.toByteArray();
}

// Runs the checking script with the given arguments and waits for at most 60 seconds. Both output
// streams are joined, so a Python traceback also reaches the caller's failure text.
bool runPython(const QStringList &args, QString *output = nullptr)
{
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral(QUVENDA_TEST_SCRIPTS "/zip_reader_check.py")} + args);
    python.waitForFinished(60000);
    const QString out = QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
    if (output)
        *output = out;
    return python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

} // namespace

// Qt Test runs initTestCase first and then the slots in the order they are declared. A slot with a
// partner ending in _data runs once for each of that partner's rows.
class TestZip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Translator::instance().setLocale("en"); }
    void checksumAndStamp()
    {
        QCOMPARE(zip::crc32("abc"), 0x352441C2u);
        QCOMPARE(zip::crc32(""), 0u);
        // Passing an earlier checksum continues it: the sum of ab carried on over c equals the sum
        // of abc, so data can be summed piece by piece.
        QCOMPARE(zip::crc32("c", zip::crc32("ab")), 0x352441C2u);
        // DOS time keeps two-second steps: 14 << 11 is 0x7000, 7 << 5 is 0xE0 and 9 / 2 is 4,
        // together 0x70E4. The date counts years from 1980: 44 << 9 is 0x5800, 3 << 5 is 0x60 and
        // the day is 5, together 0x5865.
        const zip::DosStamp stamp = zip::dosStamp(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        QCOMPARE(stamp.time, quint16(0x70E4));
        QCOMPARE(stamp.date, quint16(0x5865));
        // A DOS date cannot lie before 1980, so 1970 is raised to year 0, January 1, instead of
        // wrapping to a late year.
        QCOMPARE(zip::dosStamp(QDateTime(QDate(1970, 1, 1), QTime(0, 0))).date, quint16((0 << 9) | (1 << 5) | 1));
    }

    void headerLayout()
    {
        const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9));
        const QByteArray archive = zip::zipFiles({zip::textEntry("empty.txt", ""), zip::textEntry("ab.txt", "ab")}, moment);
        const char *p = archive.constData();
        // first local header: the empty entry, stored, sizes and CRC 0
        QCOMPARE(zip::readU32(p), zip::LocalHeaderSignature);
        QCOMPARE(zip::readU16(p + 4), quint16(20));
        QCOMPARE(zip::readU16(p + 6), quint16(0));
        QCOMPARE(zip::readU16(p + 8), quint16(0));
        QCOMPARE(zip::readU16(p + 10), quint16(0x70E4));
        QCOMPARE(zip::readU16(p + 12), quint16(0x5865));
        QCOMPARE(zip::readU32(p + 14), 0u);
        QCOMPARE(zip::readU32(p + 18), 0u);
        QCOMPARE(zip::readU32(p + 22), 0u);
        // The name empty.txt has 9 characters and there is no extra field, so the second header
        // starts at 30 + 9 = 39.
        QCOMPARE(zip::readU16(p + 26), quint16(9));
        QCOMPARE(zip::readU16(p + 28), quint16(0));
        // the 2-byte text does not shrink: stored
        const qsizetype second = 30 + 9;
        QCOMPARE(zip::readU16(p + second + 8), quint16(0));
        QCOMPARE(zip::readU32(p + second + 18), 2u);
        // The second entry takes 30 bytes of header, 6 of name and 2 of data, which puts the
        // central directory at 39 + 38 = 77.
        const qsizetype directory = second + 30 + 6 + 2;
        QCOMPARE(zip::readU32(p + directory), zip::CentralHeaderSignature);
        // The first central header is 46 bytes plus its 9-byte name; the offset field lies 42
        // bytes into the one that follows.
        QCOMPARE(zip::readU32(p + directory + 46 + 9 + 42), quint32(second)); // second entry's header offset
        // The end record can be found by counting back from the end because the archive has no
        // comment after it.
        const char *end = p + archive.size() - zip::EndRecordSize;
        QCOMPARE(zip::readU32(end), zip::EndRecordSignature);
        QCOMPARE(zip::readU16(end + 8), quint16(2));
        QCOMPARE(zip::readU16(end + 10), quint16(2));
        // The directory's length is two headers of 46 bytes and names of 9 and 6, so 107 bytes.
        QCOMPARE(zip::readU32(end + 12), quint32(2 * 46 + 9 + 6));
        QCOMPARE(zip::readU32(end + 16), quint32(directory));
    }

    // The method column holds what the writer should choose: 8 only for the large repetitive text,
    // and 0 where deflating gains nothing, as with empty, very short or random data.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("method");
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("two bytes") << QByteArray("ab") << 0;
        QTest::newRow("large json") << bigJson(2000) << 8;
        QTest::newRow("random bytes") << randomBytes(4096) << 0;
        QTest::newRow("arabic text") << QString("منتج رقم ١").toUtf8() << 0;
    }
    void roundTrip()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, method);
        const QByteArray archive = zip::zipFiles({{"manifest.json", "{}"}, {"data.json", data}});
        const ZipReader reader(archive);
        QCOMPARE(reader.entries().size(), 2);
        QCOMPARE(int(reader.find("data.json")->method), method);
        const auto files = zip::unzip(archive);
        QCOMPARE(files.value("data.json"), data);
        QCOMPARE(zip::entryText(files, "manifest.json"), std::optional<QString>("{}"));
        // A missing entry gives nullopt, which keeps it apart from an entry that is present but
        // empty.
        QCOMPARE(zip::entryText(files, "missing.json"), std::nullopt);
    }

    void streamedEntries_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("method");
        QTest::newRow("small stays exact") << QByteArray("ab") << 0;
        // With 120000 rows the data outgrows what the writer holds back before it settles on a
        // method, so this row takes the path of an entry whose header goes out early.
        QTest::newRow("past the probe limit") << bigJson(120000) << 8;
    }
    void streamedEntries()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, method);
        ZipWriter writer;
        writer.add("manifest.json", "{\"a\":1}");
        writer.beginEntry("data.json");
        // Pieces of 7777 bytes fall at no natural boundary. The last one is cut with qMin, because
        // sliced requires the range to lie inside the data.
        for (qsizetype at = 0; at < data.size(); at += 7777)
            writer.write(QByteArrayView(data).sliced(at, qMin<qsizetype>(7777, data.size() - at)));
        writer.endEntry();
        const QByteArray archive = writer.finish();
        const ZipReader reader(archive);
        const ZipEntryInfo *entry = reader.find("data.json");
        QVERIFY(entry);
        QCOMPARE(int(entry->method), method);
        QCOMPARE(entry->crc, zip::crc32(data));
        QCOMPARE(entry->size, quint32(data.size()));
        // read back in small pieces through the stream
        ZipEntryStream stream = reader.open(*entry);
        QByteArray back;
        char piece[1000];
        // A read of 0 bytes marks the end of the entry and stops the loop.
        while (const qint64 n = stream.read(piece, sizeof piece))
            back.append(piece, n);
        QCOMPARE(back, data);
    }

    // Written through to a device a megabyte at a time, the archive is byte for byte the one
    // written in memory, also when an entry's header went out before its sizes were known.
    void throughADevice_data()
    {
        QTest::addColumn<int>("compression");
        QTest::addColumn<int>("size");
        QTest::newRow("small deflated") << int(ZipWriter::Compression::Auto) << 5000;
        QTest::newRow("deflated past the flush") << int(ZipWriter::Compression::Auto) << 3 * 1024 * 1024;
        QTest::newRow("stored past the flush") << int(ZipWriter::Compression::Store) << 3 * 1024 * 1024;
    }
    void throughADevice()
    {
        QFETCH(int, compression);
        QFETCH(int, size);
        // Random bytes hardly shrink, so the 3 MiB rows still produce about 3 MiB of output when
        // deflated and go past the one-megabyte flush with either setting.
        QRandomGenerator random(42);
        QByteArray data(size, Qt::Uninitialized);
        for (char &byte : data)
            byte = char(random.bounded(256));
        // Both writers get this same moment; taking the clock for each could give different stamps
        // and spoil the comparison of bytes.
        const QDateTime moment(QDate(2026, 3, 14), QTime(9, 30, 5));
        // One lambda drives both writers, so the calls and piece sizes are the same and only the
        // destination differs. The entry added last shows that offsets are still right after a
        // long streamed one.
        const auto write = [&](ZipWriter &writer) {
            writer.add("manifest.json", "{\"a\":1}");
            writer.beginEntry("data.json", ZipWriter::Compression(compression));
            for (qsizetype at = 0; at < data.size(); at += 65536)
                writer.write(QByteArrayView(data).sliced(at, qMin<qsizetype>(65536, data.size() - at)));
            writer.endEntry();
            writer.add("after.json", "[]");
        };
        ZipWriter inMemory(moment);
        write(inMemory);
        const QByteArray expected = inMemory.finish();
        QBuffer device;
        device.open(QIODevice::ReadWrite);
        ZipWriter through(&device, moment);
        write(through);
        // With a device the bytes have already gone there, so finish returns nothing, while size
        // still counts the whole archive.
        QVERIFY(through.finish().isEmpty());
        QCOMPARE(through.size(), expected.size());
        QCOMPARE(device.data().size(), expected.size());
        QVERIFY(device.data() == expected);
        const ZipReader reader(device.data());
        QCOMPARE(reader.read(*reader.find("data.json")), data);
        // and read back from the device itself, in pieces that cross its reads
        const ZipReader fromDevice(&device);
        QCOMPARE(fromDevice.entries().size(), 3);
        ZipEntryStream stream = fromDevice.open(*fromDevice.find("data.json"));
        QByteArray back;
        // Pieces of 70000 bytes are no divisor of the 3 MiB entry, so the last read comes back
        // short and only n bytes are appended.
        QByteArray piece(70000, Qt::Uninitialized);
        while (const qint64 n = stream.read(piece.data(), piece.size()))
            back.append(piece.constData(), n);
        QVERIFY(back == data);
        QCOMPARE(fromDevice.read(*fromDevice.find("after.json")), QByteArray("[]"));
    }

    void refusedArchives_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown method") << localHeader(0, 12, "a", "xyz") << "Unsupported ZIP compression method: 12";
        // The header still promises 10 bytes, but after the chop only 6 follow it.
        QByteArray shortData = localHeader(0, 0, "a", "0123456789");
        shortData.chop(4);
        QTest::newRow("data past the end") << shortData << "The archive is damaged (truncated entry)";
        QTest::newRow("header cut") << localHeader(0, 0, "a", "x").left(20) << "The archive is damaged (truncated entry)";
        QTest::newRow("damaged deflate") << localHeader(0, 8, "a", "\xff\xff\xff\xff") << "The archive is damaged (invalid compressed data)";
        // The compressed data of the inner archive starts at 31, after a header of 30 and a name
        // of one character. Its first 40 bytes are valid deflate that stops before the end of the
        // stream.
        QTest::newRow("deflate cut short") << localHeader(0, 8, "a", zip::zipFiles({{"x", bigJson(300)}}).mid(31, 40)) << "The archive is damaged (invalid compressed data)";
    }
    void refusedArchives()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, message);
        // The same bytes are read from memory and from a device, and both must be refused with the
        // same message.
        for (const bool fromDevice : {false, true}) {
            try {
                if (fromDevice) {
                    QBuffer device(&archive);
                    device.open(QIODevice::ReadOnly);
                    const ZipReader reader(&device);
                    // Each listed entry is read as well, so a refusal raised only while the data
                    // is taken out is met as surely as one raised by the listing.
                    for (const ZipEntryInfo &entry : reader.entries())
                        reader.read(entry);
                } else {
                    zip::unzip(archive);
                }
                QFAIL("no error");
            } catch (const AppError &error) {
                QCOMPARE(error.message(), message);
            }
        }
    }

    // A message with a value is translated with the value in place, so it meets its entry.
    void refusalsAreTranslated()
    {
        // The locale belongs to the one shared Translator. It is put back to English before the
        // comparison, because a failed QCOMPARE leaves the function at once and later tests would
        // then see Arabic messages.
        Translator::instance().setLocale("ar");
        QString message;
        try {
            zip::unzip(localHeader(0, 12, "a", "xyz"));
        } catch (const AppError &error) {
            message = FailureText::forUser(error);
        }
        Translator::instance().setLocale("en");
        QCOMPARE(message, QString::fromUtf8("طريقة ضغط ZIP غير مدعومة: 12"));
    }

    void acceptedOddities()
    {
        // bytes without a local header: an empty map
        QVERIFY(zip::unzip("not an archive").isEmpty());
        QVERIFY(zip::unzip({}).isEmpty());
        // an entry with a data descriptor ends the listing; the one before stays
        const QByteArray archive = localHeader(0, 0, "a", "1") + localHeader(zip::FlagDataDescriptor, 0, "b", "");
        const auto files = zip::unzip(archive);
        QCOMPARE(files.keys(), QStringList{"a"});
        // a later entry of the same name replaces an earlier one
        QCOMPARE(zip::unzip(localHeader(0, 0, "a", "1") + localHeader(0, 0, "a", "2")).value("a"), QByteArray("2"));
    }

    // A streamed entry begun stored goes straight to the output: method 0, its sizes and
    // CRC patched into the header, the same bytes back through either reader.
    void storedStream()
    {
        const QByteArray big = bigJson(60000); // past the probe limit of other streams
        QVERIFY(big.size() > ZipWriter::StreamProbeLimit);
        ZipWriter writer;
        writer.beginEntry("sheet.xml", ZipWriter::Compression::Store);
        for (qsizetype at = 0; at < big.size(); at += 70000)
            writer.write(big.mid(at, 70000));
        writer.endEntry();
        // This entry is deflated although the one before was stored, which shows that the setting
        // holds for its own entry only.
        writer.add("after.txt", QByteArray(5000, 'a'));
        const QByteArray archive = writer.finish();
        const ZipReader reader(archive);
        QCOMPARE(reader.entries().size(), 2);
        const ZipEntryInfo &entry = reader.entries().first();
        QCOMPARE(entry.method, zip::MethodStored);
        QCOMPARE(entry.storedSize, quint32(big.size()));
        QCOMPARE(entry.size, quint32(big.size()));
        QCOMPARE(entry.crc, zip::crc32(big));
        QCOMPARE(reader.read(entry), big);
        QCOMPARE(reader.entries().last().method, zip::MethodDeflate);
        // ZipDirectory is given the same archive with a limit of 1 GiB, far above the entry's
        // size, so the limit plays no part here.
        const ZipDirectory directory(archive);
        QCOMPARE(directory.read(*directory.find("sheet.xml"), 1 << 30), big);
    }

    // Thousands of damaged archives through both readers: each is read or refused with an
    // AppError, never a crash (also run in a QUVENDA_SANITIZE build).
    void mutatedArchives()
    {
        // One seed has a deflated entry, the other an empty one and stored random bytes, so damage
        // can fall on either kind of data. The rounds take the two in turn, 1500 each.
        const QList<QByteArray> seeds{
            zip::zipFiles({zip::textEntry("manifest.json", "{\"format\":1}"), {"data.json", bigJson(400)}}),
            zip::zipFiles({{"a", "x"}, {"empty", {}}, {"b", randomBytes(3000)}})};
        QRandomGenerator random(20261216);
        int refused = 0;
        for (int round = 0; round < 3000; ++round) {
            const QByteArray archive = zipmutations::mutated(seeds.at(round % seeds.size()), random);
            try {
                zip::unzip(archive);
            } catch (const AppError &) {
                ++refused;
            }
            try {
                const ZipDirectory directory(archive);
                // The limit of 8 MiB for each entry keeps a damaged size field from making the
                // test inflate huge amounts.
                for (const ZipEntryInfo &entry : directory.entries())
                    directory.read(entry, 8 << 20);
            } catch (const AppError &) {
                ++refused;
            }
        }
        // Each archive can count twice, once for each way of reading. A count of zero would mean
        // that the damage never reached anything the readers check.
        QVERIFY(refused > 0);
    }

    void inflateLimit()
    {
        // 3 MiB of zeros pack into less than 100000 bytes, so the stored size says little about
        // the memory needed. Reading with a limit of 1 MiB must throw, and reading without that
        // argument gives all 3145728 bytes back.
        const QByteArray zeros(3 << 20, '\0');
        const QByteArray archive = zip::zipFiles({{"z", zeros}});
        const ZipReader reader(archive);
        QVERIFY(reader.find("z")->storedSize < 100000);
        QVERIFY_THROWS_EXCEPTION(AppError, reader.read(*reader.find("z"), 1 << 20));
        QCOMPARE(reader.read(*reader.find("z")).size(), zeros.size());
    }

    // Uses Python as a second opinion in both directions, since a mistake shared by this writer
    // and these readers would pass a plain round trip.
    void independentReader()
    {
        QTemporaryDir dir;
        const QByteArray big = bigJson(5000);
        ZipWriter writer(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        writer.add("manifest.json", "{\"format\":\"x\"}");
        writer.add("empty", "");
        writer.beginEntry("data.json");
        writer.write(big);
        writer.endEntry();
        QFile file(dir.filePath("ours.zip"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(writer.finish());
        file.close();
        // The contents go over as hex, so any byte fits in a JSON string. QJsonObject sorts its
        // keys and would put data.json first, so the object only holds the values and the file's
        // text is joined by hand.
        QJsonObject expected{{"manifest.json", QString::fromLatin1(QByteArray("{\"format\":\"x\"}").toHex())},
                             {"empty", ""},
                             {"data.json", QString::fromLatin1(big.toHex())}};
        QFile expectedFile(dir.filePath("expected.json"));
        QVERIFY(expectedFile.open(QIODevice::WriteOnly));
        // keep the entry order of the archive
        expectedFile.write("{\"manifest.json\":\"" + expected["manifest.json"].toString().toLatin1() + "\",\"empty\":\"\",\"data.json\":\""
                           + expected["data.json"].toString().toLatin1() + "\"}");
        expectedFile.close();
        QString output;
        QVERIFY2(runPython({"check", file.fileName(), expectedFile.fileName()}, &output), qPrintable(output));

        // Now the script writes the archive and unzip reads it: one text outside ASCII that must
        // come back as UTF-8, and one JSON file whose 500 rows must all be there.
        QVERIFY2(runPython({"write", dir.filePath("theirs.zip")}, &output), qPrintable(output));
        QFile theirs(dir.filePath("theirs.zip"));
        QVERIFY(theirs.open(QIODevice::ReadOnly));
        const auto files = zip::unzip(theirs.readAll());
        QCOMPARE(zip::entryText(files, "stored.txt"), std::optional<QString>(QString("سلام")));
        const QJsonObject json = QJsonDocument::fromJson(files.value("deflated.json")).object();
        QCOMPARE(json.value("rows").toArray().size(), 500);
    }
};

QTEST_GUILESS_MAIN(TestZip)
#include "tst_Zip.moc"
