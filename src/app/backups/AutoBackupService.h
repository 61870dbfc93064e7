#pragma once

#include <QObject>

class AutoBackupRunner;
class PageSession;

// The automatic backup of one page session: the runner over the session's settings, the
// sign-in and local storage. Started once after the page has mounted.
class AutoBackupService : public QObject
{
    Q_OBJECT
public:
    AutoBackupService(PageSession &session, QObject *parent = nullptr);

    void start();
    // One check now (the system settings page calls it after saving); failures are ignored.
    void runIfDue();
    AutoBackupRunner &runner() const { return *m_runner; }

private:
    AutoBackupRunner *m_runner;
};
