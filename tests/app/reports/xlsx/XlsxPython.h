#pragma once

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

// openpyxl, run by tests/app/reports/xlsx/xlsx_check.py: the independent reading and writing
// of workbooks the spreadsheet tests compare against.
class XlsxPython
{
public:
    static bool available(QString *why)
    {
        QProcess probe;
        probe.start(interpreter(), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        if (!probe.waitForFinished(30000) || probe.exitCode() != 0) {
            *why = QStringLiteral("python3-openpyxl is not installed (scripts/setup.sh installs it)");
            return false;
        }
        return true;
    }

    // The first sheet of a workbook as openpyxl sees it.
    static QJsonObject read(const QByteArray &workbook)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("book.xlsx"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(workbook) != workbook.size())
            qFatal("cannot write the workbook");
        file.close();
        const QByteArray out = run({QStringLiteral("read"), path});
        return QJsonDocument::fromJson(out).object();
    }

    // A workbook written by openpyxl from rows of values ("stored" or "deflated").
    static QByteArray write(const QJsonArray &rows, const QString &mode)
    {
        QTemporaryDir dir;
        const QString rowsPath = dir.filePath(QStringLiteral("rows.json"));
        QFile json(rowsPath);
        if (!json.open(QIODevice::WriteOnly))
            qFatal("cannot write rows");
        json.write(QJsonDocument(rows).toJson());
        json.close();
        const QString path = dir.filePath(QStringLiteral("book.xlsx"));
        run({QStringLiteral("write"), path, rowsPath, mode});
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("openpyxl wrote no file");
        return file.readAll();
    }

private:
    // The system's Python, where Debian installs python3-openpyxl (a python3 first on the
    // PATH may be another installation without it).
    static QString interpreter()
    {
        return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                  : QStringLiteral("python3");
    }

    static QByteArray run(const QStringList &args)
    {
        QProcess python;
        python.start(interpreter(), QStringList{QStringLiteral(QUVENDA_XLSX_SCRIPTS "/xlsx_check.py")} + args);
        python.waitForFinished(60000);
        const QByteArray out = python.readAllStandardOutput();
        if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
            qWarning().noquote() << "xlsx_check.py failed:" << python.readAllStandardError();
        return out;
    }
};
