#pragma once

#include "app/printing/CodePage864.h"

#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>

// What a code page 864 receipt printer makes of an ESC/POS stream, as a picture: text bytes
// decoded back to their characters and drawn one cell each, left to right as the printer
// prints them (no shaping or reordering of our own), bit-image bands drawn dot by dot.
class EscPosPicture
{
public:
    static QImage draw(const QByteArray &stream, int columns)
    {
        const int dotWidth = columns == 32 ? 384 : 576;
        const int cell = dotWidth / columns;
        const int margin = 8;
        QImage page(dotWidth + 2 * margin, 4000, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(cell * 3 / 2);
        int y = 0;
        int align = 0;
        bool bold = false;
        bool large = false;
        QByteArray line;
        const auto flush = [&] {
            QFont lineFont = font;
            lineFont.setBold(bold);
            const int scale = large ? 2 : 1;
            lineFont.setPixelSize(font.pixelSize() * scale);
            painter.setFont(lineFont);
            const int height = cell * 2 * scale + 4;
            const int used = int(line.size()) * cell * scale;
            int x = margin + (align == 1 ? (dotWidth - used) / 2 : align == 2 ? dotWidth - used : 0);
            for (const char byte : std::as_const(line)) {
                painter.drawText(QRect(x, y, cell * scale, height), Qt::AlignCenter, QString(QChar(char32(quint8(byte)))));
                x += cell * scale;
            }
            y += height;
            line.clear();
        };
        const auto at = [&stream](qsizetype k) { return k < stream.size() ? quint8(stream.at(k)) : quint8(0); };
        for (qsizetype i = 0; i < stream.size(); ++i) {
            const quint8 byte = quint8(stream.at(i));
            if (byte == 27 || byte == 29) {
                const quint8 command = at(i + 1);
                if (byte == 27 && command == '*') {
                    const int width = at(i + 3) | (at(i + 4) << 8);
                    const qsizetype data = i + 5;
                    for (int x = 0; x < width; ++x) {
                        for (int row = 0; row < 24; ++row) {
                            if (at(data + x * 3 + row / 8) & (0x80 >> (row % 8)))
                                page.setPixel(margin + x, y + row, qRgb(0, 0, 0));
                        }
                    }
                    i = data + width * 3; // the line feed after the band
                    y += 24;
                    continue;
                }
                if (byte == 27 && command == 'a')
                    align = at(i + 2);
                else if (byte == 27 && command == 'E')
                    bold = at(i + 2) != 0;
                else if (byte == 29 && command == '!')
                    large = at(i + 2) != 0;
                // ESC @, ESC 2 take no argument; the others one.
                i += (byte == 27 && (command == '@' || command == '2')) ? 1 : 2;
                continue;
            }
            if (byte == '\n')
                flush();
            else
                line.append(char(byte));
        }
        painter.end();
        return page.copy(0, 0, dotWidth + 2 * margin, y + margin);
    }

    // The character a code page 864 printer prints for `byte`.
    static char32_t char32(quint8 byte)
    {
        static const QHash<quint8, char32_t> characters = [] {
            QHash<quint8, char32_t> table;
            for (char32_t code = 128; code < 0xFF00; ++code) {
                if (const std::optional<quint8> b = CodePage864::byteFor(code))
                    table.insert(*b, code);
            }
            return table;
        }();
        return byte < 128 ? char32_t(byte) : characters.value(byte, U'\uFFFD');
    }
};
