#pragma once

#include <QString>

#include <QList>

#include <utility>

struct PrintSettings;

// The parts that every printed document of the shop shares: the page and paper rules of
// its design, the direction and font of the page's language, the shop header, the HTML
// skeleton. Documents are plain HTML that Qt lays out and any browser opens too.
class DocumentFrame
{
public:
    struct Geometry
    {
        QString pageRule;     // "80mm auto", "A4"
        QString margin;       // "3mm"
        QString width;        // "width:74mm" or "max-width:760px"
        int fontPx;
        QString storeNameSize;
        int logoMaxPx;
        int detailsGapPx;
        double contentWidthMm; // what the page leaves between its margins
    };

    static Geometry geometry(const QString &design);

    // The direction of the page's language.
    static bool isRtl();
    static QString dir() { return isRtl() ? QStringLiteral("rtl") : QStringLiteral("ltr"); }
    // The side where a line ends in the page's direction ("left" right to left).
    static QString endSide() { return isRtl() ? QStringLiteral("left") : QStringLiteral("right"); }
    static QString startSide() { return isRtl() ? QStringLiteral("right") : QStringLiteral("left"); }

    // The style of a receipt, invoice or report in `design` (see the class comment).
    static QString receiptCss(const QString &design, bool rtl, int fontPx = 0);
    // The whole document: doctype, head with title and style, body with one ".inv" box.
    static QString page(const QString &title, const QString &css, const QString &content);
    // The centred shop header: logo, store name, address, tax number and commercial
    // register pairs (each by its `fields` switch), then the heading when given.
    static QString shopHeader(const PrintSettings &settings, const QString &heading);
    // The logo as an <img> sized to at most `maxPx` high; "" when it is not an image data URL.
    static QString logoImage(const QString &logo, int maxPx);
    // Label-value pairs joined on one centred line ("Tax Number: 123 · ...").
    static QString pairsLine(const QList<std::pair<QString, QString>> &pairs);
    // Label/value rows in one or two columns.
    static QString detailsTable(const QList<std::pair<QString, QString>> &rows, bool twoColumns, int gapPx);
    // The footer: pairs line, then the message lines, or "Thank you".
    static QString footer(const PrintSettings &settings);
    // `text` kept left to right inside a right-to-left document (amounts, numbers).
    static QString isolate(const QString &text);
    // `text` in the direction of its own first strong letter (dates, names).
    static QString isolateValue(const QString &text);
    static QString separator() { return QStringLiteral("<hr class=\"sep\">"); }
};
