#include "app/printing/ItemTableFit.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// The smallest type a receipt table steps down to: still read at a glance off a thermal roll.
constexpr int SmallestFontPx = 8;
// Below a third of the table, a name in its own column takes a line a word.
constexpr double NarrowestNameShare = 1.0 / 3.0;
// Headings stand on one line only where the name keeps half the table.
constexpr double RoomyNameShare = 0.5;
// Rounding between the measure here and the layout's own.
constexpr int SlackPx = 1;

bool haveFontDatabase()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    // The print face, as the print engine registers it: the widths must be its widths.
    static std::once_flag once;
    std::call_once(once, [] {
        if (!QFontDatabase::families().contains(QStringLiteral("Tajawal"))) {
            for (const char *face : {":/fonts/Tajawal_400Regular.ttf", ":/fonts/Tajawal_700Bold.ttf"})
                QFontDatabase::addApplicationFont(QString::fromLatin1(face));
        }
    });
    return true;
}

} // namespace

double ItemTableFit::textWidth(const QString &text, int fontPx, bool bold, bool rightToLeft)
{
    if (text.isEmpty())
        return 0;
    if (!haveFontDatabase())
        return text.size() * fontPx * 0.62; // a generous width a character
    QFont font;
    // The families of the receipt's own style, in its order.
    font.setFamilies(rightToLeft ? QStringList{QStringLiteral("Tajawal"), QStringLiteral("Tahoma"), QStringLiteral("Arial"), QStringLiteral("sans-serif")}
                                 : QStringList{QStringLiteral("Tahoma"), QStringLiteral("Arial"), QStringLiteral("sans-serif")});
    font.setPixelSize(fontPx);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? line.naturalTextWidth() : 0;
}

double ItemTableFit::widestWord(const QString &text, int fontPx, bool bold, bool rightToLeft)
{
    double widest = 0;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, textWidth(word, fontPx, bold, rightToLeft));
    return widest;
}

ItemTableFit::Plan ItemTableFit::plan(const QList<Column> &columns, double widthPx, int fontPx, int paddingPx, bool rightToLeft)
{
    Plan plan;
    const int smallest = std::min(fontPx, SmallestFontPx);
    for (int px = fontPx; px >= smallest; --px) {
        plan = {};
        plan.fontPx = px;
        double figures = 0;
        double roomy = 0; // the figures with their headings on one line
        QList<int> roomyWidths;
        double nameHeading = 0;
        double nameWord = 0;
        for (const Column &column : columns) {
            const double heading = widestWord(column.heading, px, true, rightToLeft);
            if (column.isName) {
                nameHeading = heading;
                for (const QString &cell : column.cells)
                    nameWord = std::max(nameWord, widestWord(cell, px, false, rightToLeft));
                plan.widths.append(0);
                roomyWidths.append(0);
                continue;
            }
            double widest = heading;
            for (const QString &cell : column.cells)
                widest = std::max(widest, column.wraps ? widestWord(cell, px, false, rightToLeft) : textWidth(cell, px, false, rightToLeft));
            const int width = int(std::ceil(widest)) + paddingPx + SlackPx;
            plan.widths.append(width);
            figures += width;
            const int whole = std::max(width, int(std::ceil(textWidth(column.heading, px, true, rightToLeft))) + paddingPx + SlackPx);
            roomyWidths.append(whole);
            roomy += whole;
        }
        const double rest = widthPx - figures;
        const double pad = paddingPx + SlackPx;
        const double nameNeeds = std::max(nameWord, nameHeading) + pad;
        if (px == fontPx && widthPx - roomy >= std::max(nameNeeds, widthPx * RoomyNameShare)) {
            plan.widths = roomyWidths;
            return plan;
        }
        if (rest >= nameNeeds && rest >= widthPx * NarrowestNameShare)
            return plan;
        // On rows of their own the names take the whole width, and the figures the rest.
        if (rest >= 0) {
            plan.namesOnOwnRow = true;
            return plan;
        }
    }
    // Nothing fits whole even in the smallest type: the names at least keep a line of their own.
    plan.namesOnOwnRow = true;
    return plan;
}
