/*
 * Turns the stream of progress events into what a page can draw: the current step, its position in
 * the list of steps and one overall percentage. start() fixes the list, follow() places each event
 * in it, and percent() gives every step an equal share of the bar.
 */
#include "app/backups/BackupProgressState.h"

#include <QHash>

#include <cmath>

void BackupProgressState::start(const QString &newMode, const QStringList &newSteps)
{
    *this = BackupProgressState();
    // Set after the reset above, so nothing of an earlier run, such as its counts or table,
    // carries over.
    active = true;
    mode = newMode;
    steps = newSteps;
}

void BackupProgressState::follow(const BackupProgress &event)
{
    // An event whose step is neither listed nor "done" keeps the current step but still replaces
    // the counts and the table.
    const int index = int(steps.indexOf(event.step));
    if (index >= 0) {
        step = event.step;
        stepIndex = index;
    } else if (event.step == QLatin1String("done")) {
        step = event.step;
        // One past the last index, so percent() gives 100 at "done" even with no counts.
        stepIndex = int(steps.size());
    }
    done = event.done;
    total = event.total;
    table = event.table;
}

int BackupProgressState::percent() const
{
    if (steps.isEmpty())
        return 0;
    const double fraction = total > 0 ? qMin(1.0, double(done) / total) : 0.0;
    // With 4 steps, stepIndex 1 and 50 of 200 done, (1 + 0.25) / 4 x 100 is 31.25, shown as 31.
    return qMin(100, int(std::lround((stepIndex + fraction) / steps.size() * 100)));
}

QString BackupProgressState::stepLabel(const QString &step)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("snapshot"), QStringLiteral("Reading data")},
        {QStringLiteral("compress"), QStringLiteral("Compressing")},
        {QStringLiteral("encrypt"), QStringLiteral("Encrypting")},
        {QStringLiteral("store"), QStringLiteral("Saving")},
        {QStringLiteral("read"), QStringLiteral("Reading backup")},
        {QStringLiteral("decrypt"), QStringLiteral("Decrypting")},
        {QStringLiteral("decompress"), QStringLiteral("Decompressing")},
        {QStringLiteral("restore"), QStringLiteral("Restoring data")},
    };
    return labels.value(step, step);
}
