#include "support/TestPrinter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

const QString SpoolDir = QStringLiteral("/var/spool/cups");
const QString SharedQueue = QStringLiteral("Quvenda_Test");
const QString OwnPrefix = SharedQueue + QLatin1Char('_');

QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(15000)) {
        if (exitCode)
            *exitCode = -1;
        return {};
    }
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool knows(const QString &queue)
{
    int code = 0;
    run(QStringLiteral("lpstat"), {QStringLiteral("-p"), queue}, &code);
    return code == 0;
}

// Queues of test processes that are gone (killed, crashed) are taken out first.
void removeStaleQueues()
{
    static const QRegularExpression own(QStringLiteral("^printer %1(\\d+) ").arg(QRegularExpression::escape(OwnPrefix)),
                                        QRegularExpression::MultilineOption);
    auto matches = own.globalMatch(run(QStringLiteral("lpstat"), {QStringLiteral("-p")}));
    while (matches.hasNext()) {
        const QString pid = matches.next().captured(1);
        if (!QFileInfo::exists(QStringLiteral("/proc/") + pid))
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

QString chooseQueue()
{
    const QString asked = qEnvironmentVariable("QUVENDA_TEST_PRINTER");
    if (!asked.isEmpty())
        return asked;
    if (!knows(SharedQueue))
        return SharedQueue; // no scheduler or no test queue: available() says so
    removeStaleQueues();
    const QString name = OwnPrefix + QString::number(QCoreApplication::applicationPid());
    int code = 0;
    // A raw queue on the null device, accepting and enabled, like the shared one.
    run(QStringLiteral("lpadmin"),
        {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("file:///dev/null"),
         QStringLiteral("-m"), QStringLiteral("raw")},
        &code);
    if (code != 0 || !knows(name))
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
    return knows(queue());
}

QList<int> TestPrinter::jobIds()
{
    // "Quvenda_Test_812-45  root  1024  date": every job the scheduler remembers for the queue.
    const QRegularExpression line(QStringLiteral("^%1-(\\d+)\\s").arg(QRegularExpression::escape(queue())),
                                  QRegularExpression::MultilineOption);
    QList<int> ids;
    auto matches =
        line.globalMatch(run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), queue()}));
    while (matches.hasNext()) {
        const int id = matches.next().captured(1).toInt();
        if (QFileInfo::exists(jobFile(id)))
            ids.append(id);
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
