#pragma once

#include "app/backups/BackupProgress.h"

#include <QString>
#include <QStringList>

// The progress that the backups page shows while a create or restore runs.
struct BackupProgressState
{
    bool active = false;
    QString mode;        // "create", "restore" or empty
    QString step;
    int stepIndex = 0;
    QStringList steps;
    int done = 0;
    int total = 0;
    QString table;

    void start(const QString &mode, const QStringList &steps);
    void follow(const BackupProgress &event);
    // 0 without steps; else min(100, round((stepIndex + done/total) / steps x 100)).
    int percent() const;

    // The translation key of a step ("snapshot" -> "Reading data"); an unknown step is itself.
    static QString stepLabel(const QString &step);
};
