// The shell's two felt speeds: from the start of the process to the sign-in page on a
// migrated database (measured on a child process, as a user starts the program), and one
// navigation between two pages of the dashboard frame (the old frame dropped, the new one
// built, laid out and painted).
#include "support/ScreenFixture.h"

#include "app/shell/ui/boot/BootSequence.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/shell/ui/pages/Login.h"
#include "host/config/AppPaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "support/RunTimes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

QString selfPath;

// The child: boot a page session on the given folders and report once the sign-in page is
// on screen.
int runStartupChild(int argc, char **argv, const QString &configDir, const QString &dataDir)
{
    AppPaths::overrideRoots(configDir, dataDir);
    QApplication app(argc, argv);
    registerShellPages();
    auto session = std::make_unique<PageSession>();
    std::unique_ptr<RouterView> view;
    BootSequence boot(*session, nullptr);
    boot.setMount([&view](PageSession &booted) {
        view = std::make_unique<RouterView>(booted);
        view->resize(1280, 800);
        view->show();
    });
    QObject::connect(&boot, &BootSequence::failed, &app, [](const QString &message) {
        std::fprintf(stderr, "boot failed: %s\n", qPrintable(message));
        QCoreApplication::exit(2);
    });
    QObject::connect(&boot, &BootSequence::succeeded, &app, [&view] {
        // The page is on screen once it has painted.
        view->repaint();
        if (!view->page() || !qobject_cast<Login *>(view->page())) {
            QCoreApplication::exit(3);
            return;
        }
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    boot.start();
    const int code = app.exec();
    view.reset();
    session.reset();
    return code;
}

void BM_ProcessStartToSignIn(benchmark::State &state)
{
    QTemporaryDir root;
    const QString configDir = root.filePath("config");
    const QString dataDir = root.filePath("data");
    {
        // A migrated database with its administrator, so the boot lands on the sign-in page.
        TestDataDir prepare;
        AppPaths::overrideRoots(configDir, dataDir);
        QDir().mkpath(configDir);
        QDir().mkpath(dataDir);
        MigrationRunner::migrate();
        ScreenFixture::addUser("owner", "secret1", true);
        QueryBuilder::close();
    }
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains("QT_QPA_PLATFORM"))
            env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        child.start(selfPath, {"--startup-child", configDir, dataDir});
        bool ready = false;
        while (!ready && child.waitForReadyRead(10000))
            ready = child.readAll().contains("ready");
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        child.waitForFinished(10000);
        if (!ready) {
            state.SkipWithError("the child did not reach the sign-in page");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

BENCHMARK(BM_ProcessStartToSignIn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_NavigateBetweenFramePages(benchmark::State &state)
{
    ScreenFixture fixture(QStringLiteral("ar"));
    fixture.signInOnboardedAdmin();
    RouterView &view = fixture.show();
    const QString routes[] = {QStringLiteral("products.index"), QStringLiteral("customers.index")};
    int turn = 0;
    for (auto _ : state) {
        fixture.session->router().push(routes[turn++ % 2]);
        QApplication::processEvents();
        view.repaint();
    }
    if (!fixture.page<DashboardLayout>())
        state.SkipWithError("no frame on screen");
}

BENCHMARK(BM_NavigateBetweenFramePages)->Unit(benchmark::kMillisecond)->MinTime(1.0);


} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--startup-child") == 0)
        return runStartupChild(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    selfPath = QCoreApplication::applicationFilePath();
    RunTimes times;
    times.runAll(argc, argv);
    std::printf("\nprocess start to the sign-in page: %.1f ms (target < 1000 ms)\n", times.of("BM_ProcessStartToSignIn"));
    std::printf("navigation between two frame pages: %.2f ms (target < 50 ms)\n",
                times.of("BM_NavigateBetweenFramePages"));
    return 0;
}
