#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

// Marker colours: a palette of eight, a stable colour for any key (FNV-1a over the key's
// UTF-16 units), a colour per position of a list, and the badge letter of a name.
class MapColors
{
public:
    static const QStringList &palette();
    // A negative or non-numeric position gives the first colour; else position modulo 8.
    static QString byPosition(const QVariant &position);
    static QString colorForKey(const QString &key);
    // Each item (as text) to the colour of its position in the list.
    static QHash<QString, QString> colorMap(const QStringList &items);
    // The trimmed name's first character in upper case; "?" for a blank name.
    static QString initialLetter(const QString &name);
};
