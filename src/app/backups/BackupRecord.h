#pragma once

#include <QDateTime>
#include <QString>

// One stored backup file as listings and saves report it.
struct BackupRecord
{
    QString name;
    qint64 size = 0;          // 0 when unknown
    QDateTime createdAt;      // creation time, else modification time; invalid when unknown
    QString location;         // absolute path of the backup folder
    bool automatic = false;
};
