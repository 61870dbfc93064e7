#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Whole-archive helpers over ZipWriter and ZipReader for small archives held in memory.
namespace zip {

struct Entry
{
    QString name;
    QByteArray data;
};

// The archive of `entries` in order, every entry stamped with `date` (now when invalid).
QByteArray zipFiles(const QList<Entry> &entries, const QDateTime &date = {});
// Entry name to uncompressed bytes; a later entry of a name replaces an earlier one.
QHash<QString, QByteArray> unzip(const QByteArray &archive);
Entry textEntry(const QString &name, const QString &text);
// The UTF-8 text of an entry, nullopt when absent (an empty entry gives "").
std::optional<QString> entryText(const QHash<QString, QByteArray> &files, const QString &name);

} // namespace zip
