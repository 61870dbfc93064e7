#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh configuration and local data folder for one test: the database file
// ("sqlite:quvenda.db") and every stored file land in a temporary folder that is removed
// afterwards. The shared connection is closed on both ends so tests never see each other.
class TestDataDir
{
public:
    TestDataDir();
    ~TestDataDir();
    TestDataDir(const TestDataDir &) = delete;
    TestDataDir &operator=(const TestDataDir &) = delete;

    QString root() const { return m_dir.path(); }
    QString configDir() const;
    QString localDataDir() const;
    // The database file that "sqlite:quvenda.db" resolves to.
    QString databasePath() const;

private:
    QTemporaryDir m_dir;
};
