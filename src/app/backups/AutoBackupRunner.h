#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QTimer;
class WebStorage;

// What a check needs from the settings, read raw (the switches themselves, not the signed-in
// user's right to see the backups page: a shop run by a cashier still gets its backups).
struct AutoBackupSettings
{
    bool enabled = false;
    QString schedule;
    QString time;
    int retention = 0;
    int retryAttempts = 1;
};

// The automatic backup: a check 15 s after start and then every 600 s; when the schedule is
// due it creates an automatic backup (several tries, 1.5 s x the try's number apart), notes
// the check's moment in local storage ("lastAutoBackupAt", ISO UTC, a device key that survives
// sign-out) and prunes old automatic backups. The tries run on the thread pool so the till
// never waits for them. Everything it touches is injectable for tests.
class AutoBackupRunner : public QObject
{
    Q_OBJECT
public:
    static constexpr int FirstCheckMs = 15000;
    static constexpr int PeriodMs = 600000;
    static constexpr const char *LastRunKey = "lastAutoBackupAt";

    // nullopt when nobody is signed in.
    using SettingsSource = std::function<std::optional<AutoBackupSettings>()>;
    using CreateBackup = std::function<void()>;
    using Prune = std::function<void(int keep)>;
    using Wait = std::function<void(int ms)>;
    using Busy = std::function<bool()>;
    // Runs `work` somewhere and then `then` back on this object's thread.
    using Executor = std::function<void(std::function<void()> work, std::function<void()> then)>;

    AutoBackupRunner(SettingsSource settings, WebStorage &storage, QObject *parent = nullptr);

    void setCreateBackup(CreateBackup create) { m_create = std::move(create); }
    void setPrune(Prune prune) { m_prune = std::move(prune); }
    void setWait(Wait wait) { m_wait = std::move(wait); }
    void setBusy(Busy busy) { m_busy = std::move(busy); }
    void setExecutor(Executor executor) { m_executor = std::move(executor); }

    // Starts the checks once; later calls do nothing.
    void start();
    // One check; returns at once when nothing is due.
    void runIfDue();
    bool isRunning() const { return m_running; }
    QDateTime lastRun() const;

signals:
    // A check ended: whether a backup was made, and the last error of a failed one.
    void checked(bool created, const QString &error);

private:
    SettingsSource m_settings;
    WebStorage &m_storage;
    CreateBackup m_create;
    Prune m_prune;
    Wait m_wait;
    Busy m_busy;
    Executor m_executor;
    QTimer *m_timer = nullptr;
    bool m_running = false;
};
