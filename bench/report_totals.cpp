// Prints, as one JSON object on standard output, the figures two engines must agree on for
// the shop in the SQLite file FILE (support/ReportTotals.h): `report_totals FILE`. The file
// is copied into a folder of its own first and brought to this build's schema, so FILE is
// only read. The server's report benchmark runs this tool of the SQLite build on the file it
// moved onto the server and compares the figures with the server's own.
#include "app/data/MigrationRunner.h"
#include "app/data/SharedConnection.h"
#include "support/ReportTotals.h"
#include "support/TestDataDir.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: report_totals FILE\n");
        return 2;
    }
    try {
        QJsonObject figures;
        {
            TestDataDir dir;
            QFile::remove(dir.databasePath());
            if (!QFile::copy(QString::fromLocal8Bit(argv[1]), dir.databasePath()))
                throw std::runtime_error("cannot copy the shop's file");
            QFile::setPermissions(dir.databasePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            MigrationRunner::migrate();
            const auto session = reporttotals::signedInSession();
            figures = reporttotals::collect(*session);
            SharedConnection::close();
        }
        const QByteArray text = QJsonDocument(figures).toJson(QJsonDocument::Compact);
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fputc('\n', stdout);
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "report_totals: %s\n", error.what());
        return 1;
    }
}
