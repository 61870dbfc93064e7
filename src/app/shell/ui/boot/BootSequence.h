#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class LoaderOverlay;
class PageSession;
class ToastService;

// The boot of one page load, behind the loader, in a fixed order:
//   1  status "db"; open the database and run the pending migrations (on a worker, so the
//      loader keeps animating)
//   2  theme (preset, accent, mode) and layout direction
//   3  the session's toast service
//   4  the settings
//   5  a stored session whose user is gone is cleared (first route `login`)
//   6  without an administrator, local storage is cleared but for the device keys
//      (first route `register`)
//   7  signed in: the user's branches and active branch (with the open shift)
//   8  status "ui"; the router's first navigation, then a route kept over a reload
//   9  mount the application, finish the loader
//  10  start hooks (automatic backups, WhatsApp, location tracking): their failures never
//      reach the loader
// A failure in steps 1 to 9 stops the boot and shows the loader's failure screen.
class BootSequence : public QObject
{
    Q_OBJECT

public:
    using Step = std::function<void(PageSession &session)>;

    BootSequence(PageSession &session, LoaderOverlay *loader, QObject *parent = nullptr);
    ~BootSequence() override;

    // Step 1's work; the default runs MigrationRunner::migrate() (tests give a failing one).
    void setMigrate(std::function<void()> migrate) { m_migrate = std::move(migrate); }
    // Step 9's mount of the root component.
    void setMount(Step mount) { m_mount = std::move(mount); }
    // Whether the user asked for reduced motion (no celebration).
    void setReducedMotion(bool reduced) { m_reducedMotion = reduced; }

    // Registers a step-10 hook for every later boot (process-wide, by name).
    static void addStartHook(const QString &name, Step hook);
    static void removeStartHook(const QString &name);

    void start();
    bool isFinished() const { return m_finished; }
    bool hasFailed() const { return !m_error.isNull(); }
    QString errorMessage() const { return m_error; }
    // The step that is running or last ran (1 to 10).
    int step() const { return m_step; }

signals:
    void succeeded();
    void failed(const QString &message);

private:
    void afterMigrations(const QString &error);
    void fail(const QString &message);

    PageSession &m_session;
    QPointer<LoaderOverlay> m_loader;
    std::function<void()> m_migrate;
    Step m_mount;
    bool m_reducedMotion = false;
    bool m_finished = false;
    QString m_error;
    int m_step = 0;
    ToastService *m_toasts = nullptr;
    QFutureWatcher<QString> m_migration;
};
