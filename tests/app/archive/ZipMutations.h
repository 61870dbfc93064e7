#pragma once

#include "app/archive/ZipFormat.h"

#include <QByteArray>
#include <QRandomGenerator>

// Damaged variants of an archive for the readers' fuzz tests: flipped bytes, a 16- or 32-bit
// field overwritten with an extreme value, the file cut short (sometimes keeping its end
// record) or a slice of it repeated somewhere else.
namespace zipmutations {

inline QByteArray mutated(QByteArray file, QRandomGenerator &random)
{
    switch (random.bounded(4)) {
    case 0:
        for (int n = random.bounded(1, 9); n > 0; --n)
            file[random.bounded(int(file.size()))] = char(random.bounded(256));
        break;
    case 1: {
        const int at = random.bounded(int(file.size()) - 4);
        const quint32 values[] = {0, 1, 0x7FFFFFFF, 0xFFFFFFFF, 0xFFFF, quint32(file.size())};
        zip::putU32(file.data() + at, values[random.bounded(6)]);
        break;
    }
    case 2:
        file = random.bounded(2) ? file.left(random.bounded(int(file.size())))
                                 : file.left(random.bounded(int(file.size()) - 22)) + file.right(22);
        break;
    default: {
        const int from = random.bounded(int(file.size()));
        file.insert(random.bounded(int(file.size())), file.mid(from, random.bounded(1, 200)));
    }
    }
    return file;
}

} // namespace zipmutations
