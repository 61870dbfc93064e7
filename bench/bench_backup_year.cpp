// Backup and restore of the year of a supermarket (bench/support/YearDataset.h, built when
// missing), each in a process of its own as the program runs them, restore first: the time
// and the peak resident memory of every run, medians of QUVENDA_BENCH_PAIRS (5) pairs.
// Targets: a peak under 150 MB for both; a restore within twice the plain pipeline it cannot
// do without (the same backup decrypted into a file, its data inflated to the end and its
// checksum compared, timed in every pair beside it); and no more time than the code before:
// `--baseline PROGRAM` names this benchmark built from that code, whose restore and backup
// then run in the same profile on the same file, interleaved with this build's (each pair
// takes the two sides in turns). The year file is copied into a profile of its own and
// migrated by this build first. (The program itself runs as `bench_backup_year --child
// prepare FILE | backup | restore NAME | plain NAME` inside that profile.)
#include "app/archive/ZipFormat.h"
#include "app/archive/ZipReader.h"
#include "app/backups/BackupCipher.h"
#include "app/backups/BackupOperations.h"
#include "app/backups/BackupPassphrase.h"
#include "app/backups/BackupStorageProvider.h"
#include "app/backups/LocalBackupStorage.h"
#include "app/data/DbDriver.h"
#include "app/data/FileStore.h"
#include "app/data/MigrationRunner.h"
#include "app/data/SharedConnection.h"
#include "host/sql/SqlService.h"
#include "support/MachineLoad.h"
#include "support/Median.h"
#include "support/YearDataset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

long peakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// What a restore cannot do without, by the plainest means: the backup decrypted into a file
// (its tag checked), its data entry inflated to the end and its checksum compared.
void plainPipeline(const QString &name)
{
    const std::unique_ptr<QIODevice> file = BackupStorageProvider::active().open(name);
    QTemporaryFile archive(fileStore().fullPath(LocalBackupStorage::folder()) + QStringLiteral("/.plain-XXXXXX.part"));
    if (!archive.open())
        throw std::runtime_error("no work file");
    BackupCipher::decryptBackup(*file, archive, BackupPassphrase::current());
    if (!archive.flush() || !archive.seek(0))
        throw std::runtime_error("work file unreadable");
    const ZipReader reader(&archive);
    const ZipEntryInfo *entry = reader.find(QStringLiteral("data.json"));
    if (!entry)
        throw std::runtime_error("no data entry");
    ZipEntryStream stream = reader.open(*entry);
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    quint32 crc = 0;
    for (qint64 got; (got = stream.read(buffer.data(), buffer.size())) > 0;)
        crc = zip::crc32(QByteArrayView(buffer.constData(), got), crc);
    if (crc != entry->crc)
        throw std::runtime_error("checksum differs");
}

// One operation in this process; prints "<ms> <peak kB> <name>".
int child(const QStringList &arguments)
{
    const QString mode = arguments.value(0);
    QElapsedTimer clock;
    QString name;
    if (mode == QLatin1String("prepare")) {
        const QString target = SqlService::resolvePath(connectionUrl());
        QFile::remove(target);
        if (!QFile::copy(arguments.value(1), target))
            return 1;
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        MigrationRunner::migrate();
        clock.start();
        name = BackupOperations().createBackup().name;
    } else if (mode == QLatin1String("backup")) {
        MigrationRunner::migrate();
        clock.start();
        name = BackupOperations().createBackup().name;
        const qint64 ms = clock.elapsed();
        std::printf("%lld %ld %s\n", static_cast<long long>(ms), peakKb(), qPrintable(name));
        LocalBackupStorage().remove(name); // the disk keeps one backup
        SharedConnection::close();
        return 0;
    } else if (mode == QLatin1String("plain")) {
        clock.start();
        plainPipeline(arguments.value(1));
        name = arguments.value(1);
    } else if (mode == QLatin1String("restore")) {
        MigrationRunner::migrate();
        clock.start();
        BackupOperations().restoreBackup(arguments.value(1));
        name = arguments.value(1);
    } else {
        return 2;
    }
    std::printf("%lld %ld %s\n", static_cast<long long>(clock.elapsed()), peakKb(), qPrintable(name));
    SharedConnection::close();
    return 0;
}

struct Run
{
    double ms = -1;
    double peakMb = -1;
    QString name;
};

Run runChild(const QString &profile, const QStringList &arguments, const QString &program = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        env.insert(QString::fromLatin1(name), profile);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program.isEmpty() ? QCoreApplication::applicationFilePath() : program,
                  QStringList{QStringLiteral("--child")} + arguments);
    process.waitForFinished(-1);
    const QStringList fields = QString::fromUtf8(process.readAllStandardOutput()).trimmed().split(u' ');
    Run run;
    if (process.exitCode() == 0 && fields.size() >= 3) {
        run.ms = fields.at(0).toDouble();
        run.peakMb = fields.at(1).toDouble() / 1024;
        run.name = fields.at(2);
    }
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.value(0) == QLatin1String("--child"))
        return child(arguments.mid(1));

    const qsizetype baselineAt = arguments.indexOf(QStringLiteral("--baseline"));
    const QString baseline = baselineAt >= 0 ? arguments.value(baselineAt + 1) : QString();
    QTemporaryDir profile;
    const QString file = YearDataset::ensure(YearDataset::yearPath());
    const Run first = runChild(profile.path(), {QStringLiteral("prepare"), file});
    if (first.ms < 0) {
        std::fprintf(stderr, "bench_backup_year: the profile could not be prepared\n");
        return 1;
    }
    const int pairs = std::max(1, qEnvironmentVariableIntValue("QUVENDA_BENCH_PAIRS") > 0
                                      ? qEnvironmentVariableIntValue("QUVENDA_BENCH_PAIRS")
                                      : 5);
    struct Side
    {
        QString program;
        const char *label;
        std::vector<double> restoreMs{}, restoreMb{}, backupMs{}, backupMb{};
    };
    std::vector<Side> sides{{QString(), "this build"}};
    if (!baseline.isEmpty())
        sides.push_back({baseline, "baseline"});
    const double loadBefore = machineLoad();
    std::vector<double> plainMs;
    for (int i = 0; i < pairs; ++i) {
        const Run plain = runChild(profile.path(), {QStringLiteral("plain"), first.name});
        if (plain.ms < 0) {
            std::fprintf(stderr, "bench_backup_year: the plain pipeline failed\n");
            return 1;
        }
        plainMs.push_back(plain.ms);
        std::printf("pair %d, plain pipeline %.0f ms, peak %.0f MB\n", i + 1, plain.ms, plain.peakMb);
        for (int turn = 0; turn < int(sides.size()); ++turn) {
            Side &side = sides[size_t((turn + i) % int(sides.size()))];
            const Run restored = runChild(profile.path(), {QStringLiteral("restore"), first.name}, side.program);
            const Run made = runChild(profile.path(), {QStringLiteral("backup")}, side.program);
            if (restored.ms < 0 || made.ms < 0) {
                std::fprintf(stderr, "bench_backup_year: a run of %s failed\n", side.label);
                return 1;
            }
            std::printf("pair %d, %s: restore %.0f ms, peak %.0f MB; backup %.0f ms, peak %.0f MB\n", i + 1, side.label,
                        restored.ms, restored.peakMb, made.ms, made.peakMb);
            std::fflush(stdout);
            side.restoreMs.push_back(restored.ms);
            side.restoreMb.push_back(restored.peakMb);
            side.backupMs.push_back(made.ms);
            side.backupMb.push_back(made.peakMb);
        }
    }
    std::printf("\nyear of a supermarket, each in its own process (load %.1f before, %.1f after; medians of %d; targets: "
                "peaks under 150 MB, a restore within 2x the plain pipeline, times no worse than the baseline):\n",
                loadBefore, machineLoad(), pairs);
    std::printf("  plain pipeline (decrypt, inflate, checksum) %.1f s\n", median(plainMs) / 1000);
    for (const Side &side : sides)
        std::printf("  %-10s restore %.1f s, peak %.0f MB; backup %.1f s, peak %.0f MB\n", side.label,
                    median(side.restoreMs) / 1000, median(side.restoreMb), median(side.backupMs) / 1000,
                    median(side.backupMb));
    std::printf("  this build's restore %.2fx the plain pipeline\n", median(sides[0].restoreMs) / std::max(1.0, median(plainMs)));
    if (sides.size() == 2)
        std::printf("  restore %.2fx and backup %.2fx the baseline's time\n",
                    median(sides[0].restoreMs) / std::max(1.0, median(sides[1].restoreMs)),
                    median(sides[0].backupMs) / std::max(1.0, median(sides[1].backupMs)));
    return 0;
}
