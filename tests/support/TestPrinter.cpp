#include "support/TestPrinter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>
#include <cstdlib>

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

const QString SharedQueue = QStringLiteral("Quvenda_Test");
const QString OwnPrefix = SharedQueue + QLatin1Char('_');

// Queues of test processes that are gone (killed, crashed) are taken out first.
void removeStaleQueues()
{
    static const QRegularExpression own(QStringLiteral("^printer %1(\\d+) ").arg(QRegularExpression::escape(OwnPrefix)),
                                        QRegularExpression::MultilineOption);
    auto matches = own.globalMatch(run(QStringLiteral("lpstat"), {QStringLiteral("-p")}));
    while (matches.hasNext()) {
        const QString pid = matches.next().captured(1);
        if (!QFile::exists(QStringLiteral("/proc/") + pid))
            run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), OwnPrefix + pid});
    }
}

QString &ownQueue()
{
    static QString name;
    return name;
}

void removeOwnQueue()
{
    // At exit, without Qt's event machinery: a plain command.
    const QByteArray command = "lpadmin -x '" + ownQueue().toLatin1() + "' >/dev/null 2>&1";
    if (std::system(command.constData()) != 0)
        std::fputs("TestPrinter: the test queue could not be removed\n", stderr);
}

bool knows(const QString &queue)
{
    QProcess process;
    process.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), queue});
    return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString chooseQueue()
{
    const QString asked = qEnvironmentVariable("QUVENDA_TEST_PRINTER");
    if (!asked.isEmpty())
        return asked;
    if (!knows(SharedQueue))
        return SharedQueue; // no scheduler or no test queue: available() says so
    removeStaleQueues();
    const QString name = OwnPrefix + QString::number(QCoreApplication::applicationPid());
    if (!TestPrinter::ensureQueue(name))
        return SharedQueue;
    ownQueue() = name;
    std::atexit(removeOwnQueue);
    return name;
}

} // namespace

QString TestPrinter::queue()
{
    static const QString name = chooseQueue();
    return name;
}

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
    return jobIds(queue());
}

int TestPrinter::lastJobId()
{
    return lastJobId(queue());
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
