#pragma once

#include <QByteArrayView>
#include <QString>

// The longest text a restore or an import writes into a column: what the program itself has
// ever let a shop store there, so a shop's own backup always comes back, while a crafted file
// cannot fill the database with megabytes in a name. Names and codes keep the 191 characters
// the stores have always held them to (the server's VARCHAR(191)); the longer labels 255;
// pictures and settings (a logo is a data URL) a mebibyte; every other text 256 KiB.
class SnapshotTextCaps
{
public:
    static constexpr qsizetype NameCharacters = 191;
    static constexpr qsizetype LabelCharacters = 255;
    static constexpr qsizetype PictureBytes = 1024 * 1024;
    static constexpr qsizetype TextBytes = 256 * 1024;

    struct Cap
    {
        qsizetype max = TextBytes;
        bool characters = false; // max counts characters (code points), else UTF-8 bytes
    };

    static Cap of(const QString &table, const QString &column);
    // Whether valid UTF-8 `text` fits `cap`.
    static bool fits(QByteArrayView text, const Cap &cap);
};
