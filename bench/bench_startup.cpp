// Start-up of the real program on an empty profile: the figure of its start-up line (start
// instant to window ready) and the wall time until that line arrives, against a bare Qt
// program that only opens a maximized window. Runs on the offscreen platform unless
// QUVENDA_BENCH_PLATFORM names another (xcb with DISPLAY set, say).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct Start
{
    double reportedMs = -1;
    double wallMs = -1;
};

Start startOnce(const QString &program)
{
    QTemporaryDir profile;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        env.insert(QString::fromLatin1(name), profile.path());
    if (!env.contains("QUVENDA_BENCH_PLATFORM"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    else
        env.insert("QT_QPA_PLATFORM", env.value("QUVENDA_BENCH_PLATFORM"));

    static const QRegularExpression line(QStringLiteral("window ready in (\\d+) ms"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer wall;
    wall.start();
    process.start(program);
    Start start;
    QByteArray errors;
    while (process.waitForReadyRead(10000) || process.state() == QProcess::Running) {
        errors += process.readAllStandardError();
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(errors));
        if (match.hasMatch()) {
            start.wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
            start.reportedMs = match.captured(1).toDouble();
            break;
        }
        if (wall.elapsed() > 10000)
            break;
    }
    process.kill();
    process.waitForFinished(5000);
    return start;
}

void measure(benchmark::State &state, const QString &program)
{
    double reported = 0;
    double wall = 0;
    for (auto _ : state) {
        const Start start = startOnce(program);
        if (start.reportedMs < 0) {
            state.SkipWithError("no start-up line");
            return;
        }
        reported += start.reportedMs;
        wall += start.wallMs;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["window_ready_ms"] = reported / runs;
    state.counters["until_line_ms"] = wall / runs;
}

void BM_StartupQuvenda(benchmark::State &state)
{
    measure(state, QStringLiteral(QUVENDA_BINARY));
}

void BM_StartupBareWindow(benchmark::State &state)
{
    measure(state, QStringLiteral(QUVENDA_BARE_WINDOW));
}

} // namespace

BENCHMARK(BM_StartupQuvenda)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartupBareWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
