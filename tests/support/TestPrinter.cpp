/*
 * Finds a CUPS queue for a test program, collects the files printed to it and reads PDFs back as
 * sizes, text and word positions. All of it goes through command line tools: lpstat and lpadmin
 * for queues and jobs, pdfinfo and pdftotext for pages, fribidi for the expected order of
 * mixed-direction text. The queue is chosen once per process and, when the process made it,
 * removed at exit. A test notes lastJobId(), prints, then waits in jobFilesAfter() for files with
 * higher ids. visualLines() and fribidiVisual() fold letter forms alike, so their results can be
 * compared.
 */
#include "support/TestPrinter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

const QString SpoolDir = QStringLiteral("/var/spool/cups");

// Gives the standard output, or an empty string when the program cannot start or takes over 15
// seconds. The exit code is not looked at, so callers see a failed tool as missing output.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(15000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

const QString SharedQueue = QStringLiteral("Quvenda_Test");
// Built from SharedQueue, so it must stay below it: globals of one file are initialised in the
// order they are written.
const QString OwnPrefix = SharedQueue + QLatin1Char('_');

// Queues of test processes that are gone (killed, crashed) are taken out first.
void removeStaleQueues()
{
    // "printer Quvenda_Test_4711 is idle" gives 4711. The shared queue has no underscore and
    // digits after its name, so it never matches and is never removed here.
    static const QRegularExpression own(QStringLiteral("^printer %1(\\d+) ").arg(QRegularExpression::escape(OwnPrefix)),
                                        QRegularExpression::MultilineOption);
    auto matches = own.globalMatch(run(QStringLiteral("lpstat"), {QStringLiteral("-p")}));
    while (matches.hasNext()) {
        const QString pid = matches.next().captured(1);
        // A running process has a folder under /proc; its queue is left alone.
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

// A queue named in the environment is taken as it is, without a check. Otherwise each process
// makes its own queue, so that jobs of test programs running side by side do not mix; if that
// fails the shared one is used.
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
    // The name is stored before atexit() is called. Statics built earlier are destroyed after the
    // handler has run, so removeOwnQueue() can still read it.
    ownQueue() = name;
    std::atexit(removeOwnQueue);
    return name;
}

} // namespace

QString TestPrinter::queue()
{
    // The static runs chooseQueue() on the first call only; a later change of the environment
    // variable has no effect.
    static const QString name = chooseQueue();
    return name;
}

bool TestPrinter::available()
{
    QProcess process;
    process.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), queue()});
    return process.waitForFinished(5000) && process.exitCode() == 0;
}

// The script gets the name through a copy of the environment, so this process's own variable stays
// as it was. A zero exit code is not enough: lpstat must know the queue afterwards.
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
        // Jobs stay listed after their data file is gone; only those with a file visible to this
        // process count.
        if (QFile::exists(jobFile(id)))
            ids.append(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

int TestPrinter::lastJobId(const QString &queue)
{
    // Zero stands for no job. CUPS numbers jobs from 1, so passing it to jobFilesAfter() takes in
    // every job.
    const QList<int> ids = jobIds(queue);
    return ids.isEmpty() ? 0 : ids.last();
}

// Looks at least once, even with a timeout of zero, then again every 100 ms. The files come in
// order of job id; after a timeout there may be fewer than `count`, so the caller has to check the
// size.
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
    // Job 12 gives /var/spool/cups/d00012-001, the job's first document. Five digits are a minimum
    // width; longer ids are not cut.
    return QStringLiteral("%1/d%2-001").arg(SpoolDir).arg(jobId, 5, 10, QLatin1Char('0'));
}

// The same wait on this process's own queue, polling every 50 ms.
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
    // With a page range pdfinfo prints a line such as "Page    1 size: 226.77 x 841.89 pts" for
    // each page. A failed run leaves the list empty.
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

namespace {

// Isolated presentation forms read as their plain letters (the face draws a letter alone
// with the glyph of the plain letter); the placeholder FriBidi leaves after lam-alef goes.
QString foldedForms(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QChar(0xFEFF))
            continue;
        // U+FE8D, alef standing alone, becomes U+0627. Initial, medial and final forms carry other
        // tags and stay as they are.
        if (c.decompositionTag() == QChar::Isolated)
            out += c.decomposition();
        else
            out += c;
    }
    return out;
}

QString unescapedXml(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    // The ampersand comes last: replaced first, "&amp;lt;" would turn into "&lt;" and then wrongly
    // into "<".
    return text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// One word of `pdftotext -bbox`: its box and its text.
const QRegularExpression &wordBox()
{
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">(.*?)</word>"));
    return word;
}

bool rightToLeft(const QString &text)
{
    // One strong right-to-left character is enough; digits and punctuation do not count.
    for (const QChar c : text) {
        if (c.direction() == QChar::DirR || c.direction() == QChar::DirAL)
            return true;
    }
    return false;
}

} // namespace

// Rebuilds the lines as the eye sees them, left to right and top to bottom, page after page, from
// the word boxes of pdftotext.
QStringList TestPrinter::visualLines(const QString &pdf)
{
    struct Glyphs
    {
        double left, top, right, bottom;
        QString text;
    };
    static const QRegularExpression page(QStringLiteral("<page\\b.*?</page>"), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression &word = wordBox();
    const QString boxes = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QStringList lines;
    auto pages = page.globalMatch(boxes);
    while (pages.hasNext()) {
        QList<Glyphs> words;
        auto found = word.globalMatch(pages.next().captured());
        while (found.hasNext()) {
            const QRegularExpressionMatch m = found.next();
            QString text = unescapedXml(m.captured(5));
            // A run of right-to-left glyphs comes in reading order: turned to the page's.
            if (text.size() > 1 && rightToLeft(text))
                std::reverse(text.begin(), text.end());
            words.append({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble(), text});
        }
        // Orders by vertical middle; the sum of top and bottom is twice the middle, which sorts
        // the same. Coordinates grow downwards, so the top line comes first.
        std::sort(words.begin(), words.end(), [](const Glyphs &a, const Glyphs &b) { return a.top + a.bottom < b.top + b.bottom; });
        // A line: the glyphs whose middles lie within the first one's height.
        QList<QList<Glyphs>> rows;
        for (const Glyphs &glyphs : words) {
            const double middle = (glyphs.top + glyphs.bottom) / 2;
            if (!rows.isEmpty()) {
                // Compared with the row's first glyphs, not its latest, so small shifts cannot add
                // up and pull in the next line. With a first box from 100 to 112, a middle of 109
                // joins the row and one of 113 starts a new one.
                const Glyphs &first = rows.last().first();
                if (middle > first.top && middle < first.bottom) {
                    rows.last().append(glyphs);
                    continue;
                }
            }
            rows.append({glyphs});
        }
        for (QList<Glyphs> &row : rows) {
            std::sort(row.begin(), row.end(), [](const Glyphs &a, const Glyphs &b) { return a.left < b.left; });
            QString line;
            // At a height of 10 the limit is 1.2: a box starting 1.5 after the previous one ends
            // gets a blank, one starting 1 after it is joined on.
            for (qsizetype i = 0; i < row.size(); ++i) {
                // Letters of a word touch; a gap of an eighth of the type's height is a blank.
                if (i > 0 && row.at(i).left - row.at(i - 1).right > 0.12 * (row.at(i).bottom - row.at(i).top))
                    line += QLatin1Char(' ');
                line += row.at(i).text;
            }
            lines.append(foldedForms(line));
        }
    }
    return lines;
}

// Matches whole words exactly as pdftotext writes them, neither folded nor reversed as in
// visualLines(). Boxes of all pages land in one list without their page number.
QList<QRectF> TestPrinter::wordBoxes(const QString &pdf, const QString &text)
{
    const QRegularExpression &word = wordBox();
    QList<QRectF> boxes;
    auto found = word.globalMatch(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    while (found.hasNext()) {
        const QRegularExpressionMatch m = found.next();
        if (unescapedXml(m.captured(5)) == text)
            boxes.append(QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
    }
    return boxes;
}

QString TestPrinter::fribidiVisual(const QString &logical, bool rightToLeft)
{
    QProcess process;
    // --nopad and --nobreak keep the text on one line without filling it to a width; --clean drops
    // the invisible direction marks, which a printed page does not show.
    process.start(QStringLiteral("fribidi"), {QStringLiteral("--nopad"), QStringLiteral("--nobreak"), QStringLiteral("--clean"),
                                              rightToLeft ? QStringLiteral("--rtl") : QStringLiteral("--ltr")});
    if (!process.waitForStarted(10000))
        return {};
    process.write(logical.toUtf8() + '\n');
    // Closing the input tells fribidi that no more text follows; without it the program would keep
    // reading until the wait below runs out.
    process.closeWriteChannel();
    if (!process.waitForFinished(10000))
        return {};
    QString visual = QString::fromUtf8(process.readAllStandardOutput());
    while (visual.endsWith(QLatin1Char('\n')))
        visual.chop(1);
    return foldedForms(visual);
}

// The text must lie within a single line; one broken across two is not found. An empty `expected`,
// which fribidiVisual() returns on failure, is contained in any line.
bool TestPrinter::showsOnALine(const QStringList &visual, const QString &expected)
{
    for (const QString &line : visual) {
        if (line.contains(expected))
            return true;
    }
    return false;
}
