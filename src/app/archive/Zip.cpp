/*
 * Packs a list of named byte arrays into one archive and unpacks an archive into a hash, with two
 * helpers that convert between text and UTF-8 entries.
 */
#include "app/archive/Zip.h"

#include "app/archive/ZipReader.h"
#include "app/archive/ZipWriter.h"

namespace zip {

QByteArray zipFiles(const QList<Entry> &entries, const QDateTime &date)
{
    ZipWriter writer(date);
    for (const Entry &entry : entries)
        writer.add(entry.name, entry.data);
    return writer.finish();
}

QHash<QString, QByteArray> unzip(const QByteArray &archive)
{
    const ZipReader reader(archive);
    QHash<QString, QByteArray> files;
    // Entries are inserted in the reader's order and the hash keeps one value per name, which is
    // why the last duplicate remains.
    for (const ZipEntryInfo &entry : reader.entries())
        files.insert(entry.name, reader.read(entry));
    return files;
}

Entry textEntry(const QString &name, const QString &text) { return {name, text.toUtf8()}; }

std::optional<QString> entryText(const QHash<QString, QByteArray> &files, const QString &name)
{
    const auto it = files.constFind(name);
    if (it == files.constEnd())
        return std::nullopt;
    return QString::fromUtf8(*it);
}

} // namespace zip
