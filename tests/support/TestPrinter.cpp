#include "support/TestPrinter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

namespace {

const QString SpoolDir = QStringLiteral("/var/spool/cups");

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(15000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

bool TestPrinter::available()
{
    QProcess process;
    process.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), queue()});
    return process.waitForFinished(5000) && process.exitCode() == 0;
}

bool TestPrinter::ensureQueue(const QString &name)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUVENDA_TEST_PRINTER"), name);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUVENDA_PRINT_QUEUE_SCRIPT), {});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return false;
    QProcess check;
    check.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), name});
    return check.waitForFinished(5000) && check.exitCode() == 0;
}

QList<int> TestPrinter::jobIds(const QString &queue)
{
    // "Quvenda_Paper-12  root  1024  date": every job the scheduler remembers for the queue.
    const QRegularExpression line(QStringLiteral("^%1-(\\d+)\\s").arg(QRegularExpression::escape(queue)),
                                  QRegularExpression::MultilineOption);
    QList<int> ids;
    auto matches = line.globalMatch(run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), queue}));
    while (matches.hasNext()) {
        const int id = matches.next().captured(1).toInt();
        if (QFile::exists(jobFile(id)))
            ids.append(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

int TestPrinter::lastJobId(const QString &queue)
{
    const QList<int> ids = jobIds(queue);
    return ids.isEmpty() ? 0 : ids.last();
}

QStringList TestPrinter::jobFilesAfter(const QString &queue, int jobId, int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QStringList files;
    do {
        files.clear();
        for (int id : jobIds(queue)) {
            if (id > jobId)
                files.append(jobFile(id));
        }
        if (files.size() >= count)
            break;
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return files;
}

QList<int> TestPrinter::jobIds()
{
    static const QRegularExpression name(QStringLiteral("^d(\\d+)-001$"));
    QList<int> ids;
    for (const QString &file : QDir(SpoolDir).entryList(QDir::Files)) {
        const QRegularExpressionMatch match = name.match(file);
        if (match.hasMatch())
            ids.append(match.captured(1).toInt());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

int TestPrinter::lastJobId()
{
    const QList<int> ids = jobIds();
    return ids.isEmpty() ? 0 : ids.last();
}

QString TestPrinter::jobFile(int jobId)
{
    return QStringLiteral("%1/d%2-001").arg(SpoolDir).arg(jobId, 5, 10, QLatin1Char('0'));
}

QStringList TestPrinter::jobFilesAfter(int jobId, int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QStringList files;
    do {
        files.clear();
        for (int id : jobIds()) {
            if (id > jobId)
                files.append(jobFile(id));
        }
        if (files.size() >= count)
            break;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return files;
}

QList<QSizeF> TestPrinter::pageSizesPt(const QString &pdf)
{
    static const QRegularExpression size(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    QList<QSizeF> sizes;
    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                         QStringLiteral("1000"), pdf});
    auto matches = size.globalMatch(info);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        sizes.append(QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()));
    }
    return sizes;
}

QString TestPrinter::text(const QString &pdf)
{
    // Compatibility forms fold the typesetter's ligatures ("ﬁ") back into letters.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
        .normalized(QString::NormalizationForm_KC);
}
