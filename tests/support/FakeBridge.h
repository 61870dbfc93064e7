/*
 * Lays out a bridge installation in a temporary folder and reads back what the fake program
 * recorded there. The constructor puts the program and its script in place; requests() and
 * arguments() read the data folder afresh on each call, so tests can poll them while the program
 * runs. The folder goes away with the object.
 */
#pragma once

#include "host/whatsapp/BridgePaths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTemporaryDir>

// A bridge folder holding the fake bridge program under the runtime's name and a script
// file that tells it how to behave (see fakebridge/main.cpp), plus its data folder.
class FakeBridge
{
public:
    explicit FakeBridge(const QString &behaviour = {}, bool installed = true)
    {
        // The data folder is not created, so a test can tell whether a start made it.
        QDir(m_root.path()).mkpath(QStringLiteral("wa-bridge"));
        if (installed) {
            QFile::copy(QStringLiteral(QUVENDA_FAKE_BRIDGE), paths().nodePath());
            QFile::setPermissions(paths().nodePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        setBehaviour(behaviour);
    }

    BridgePaths paths() const
    {
        return BridgePaths::in(m_root.filePath(QStringLiteral("wa-bridge")), m_root.filePath(QStringLiteral("data/whatsapp")));
    }

    void setBehaviour(const QString &behaviour) const
    {
        QFile script(paths().scriptPath());
        if (script.open(QIODevice::WriteOnly | QIODevice::Truncate))
            script.write(behaviour.toUtf8());
    }

    // The request lines the bridge received, in order.
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> lines;
        QFile file(QDir(paths().dataDir).filePath(QStringLiteral("requests.jsonl")));
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n')) {
                if (!line.isEmpty())
                    lines.append(QJsonDocument::fromJson(line).object());
            }
        }
        return lines;
    }

    QStringList arguments() const
    {
        QFile file(QDir(paths().dataDir).filePath(QStringLiteral("args.txt")));
        // No file yet gives an empty list, which lets callers poll.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(file.readAll());
        // Without this the split would add an empty last entry: "a\nb\n" must give two, not three.
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text.split(QLatin1Char('\n'));
    }

private:
    QTemporaryDir m_root;
};
