#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

// A private user profile for a started program: home, configuration, data, cache and
// runtime folders inside one temporary folder, so its lock, socket and database are its own.
class IsolatedProfile
{
public:
    // `dataFolder`: where the data folder lies inside the profile ("data" unless given).
    explicit IsolatedProfile(const QString &dataFolder = QStringLiteral("data")) : m_data(dataFolder)
    {
        for (const QString &folder : {QStringLiteral("home"), QStringLiteral("config"), m_data, QStringLiteral("cache"), QStringLiteral("runtime")})
            QDir().mkpath(m_dir.filePath(folder));
        QFile::setPermissions(m_dir.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString path() const { return m_dir.path(); }
    QString dataDir() const { return m_dir.filePath(m_data + QStringLiteral("/com.qx.quvenda")); }

    QProcessEnvironment environment(const QString &platform = QStringLiteral("offscreen")) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_dir.filePath("home"));
        env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
        env.insert("XDG_DATA_HOME", m_dir.filePath(m_data));
        env.insert("XDG_CACHE_HOME", m_dir.filePath("cache"));
        env.insert("XDG_RUNTIME_DIR", m_dir.filePath("runtime"));
        env.insert("QT_QPA_PLATFORM", platform);
        return env;
    }

private:
    QTemporaryDir m_dir;
    QString m_data;
};
