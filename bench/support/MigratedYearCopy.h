#pragma once

#include "app/data/AccessQueue.h"
#include "app/data/MigrationRunner.h"
#include "app/data/QueuedConnection.h"
#include "host/sql/SqlService.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <stdexcept>

// The shared year file `source` copied into `work` (never written itself) and brought to this
// build's schema on SQLite, for the benchmarks that move it onto a server.
inline QString migratedYearCopy(const QString &source, const QTemporaryDir &work)
{
    if (!QFileInfo::exists(source))
        throw std::runtime_error("no year file at " + source.toStdString() + " (bench/year_dataset builds it)");
    const QString copy = work.filePath(QStringLiteral("shop.db"));
    if (!QFile::copy(source, copy))
        throw std::runtime_error("cannot copy " + source.toStdString());
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    SqlService &service = SqlService::instance();
    const QString key = service.load(QStringLiteral("sqlite:") + copy);
    {
        AccessQueue queue;
        QueuedConnection lite(key, service.hold(key), queue);
        MigrationRunner::runMigrations(lite, SqlDialect::Sqlite);
    }
    service.close(key);
    return copy;
}
