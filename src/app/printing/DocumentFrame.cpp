/*
 * Builds the HTML that printed documents share as plain strings: style sheet, page skeleton, shop
 * header, details table and footer. geometry() turns a design name into measures, which
 * receiptCss() writes into the style and shopHeader() uses to cap the logo; page() then wraps a
 * finished style and body into one document. Titles, labels and values are escaped by the piece
 * that inserts them, while page() takes its style and content as ready markup. The direction comes
 * from the shared Translator at each call, so the language must stay the same while one document
 * is put together.
 */
#include "app/printing/DocumentFrame.h"

#include "app/i18n/Translator.h"
#include "app/printing/PrintFormat.h"
#include "app/printing/PrintSettings.h"

#include <QBuffer>
#include <QImageReader>

using printfmt::escapeHtml;

// The braces fill Geometry by position, so a new field needs its value at the same place in all
// three returns. A design that is neither thermal_58 nor a4, an empty name included, gets the 80
// mm measures.
DocumentFrame::Geometry DocumentFrame::geometry(const QString &design)
{
    // The last number is the paper width less both margins: 58 - 2 * 2 = 54 here, 210 - 2 * 12 =
    // 186 for A4 and 80 - 2 * 3 = 74 for the fallback. It has to change together with the margin
    // text.
    if (design == QLatin1String("thermal_58"))
        return {QStringLiteral("58mm auto"), QStringLiteral("2mm"), QStringLiteral("width:54mm"), 11, QStringLiteral("1.35em"), 70, 12, 54};
    if (design == QLatin1String("a4"))
        return {QStringLiteral("A4"), QStringLiteral("12mm"), QStringLiteral("max-width:760px"), 13, QStringLiteral("2em"), 140, 24, 186};
    return {QStringLiteral("80mm auto"), QStringLiteral("3mm"), QStringLiteral("width:74mm"), 12, QStringLiteral("1.35em"), 70, 12, 74};
}

bool DocumentFrame::isRtl()
{
    return Translator::instance().isRtl();
}

// The direction is a parameter here, whereas page() asks the Translator. A caller has to pass the
// same direction, or the number columns align to the wrong side of the page.
QString DocumentFrame::receiptCss(const QString &design, bool rtl, int fontPx)
{
    const Geometry g = geometry(design);
    const QString end = rtl ? QStringLiteral("left") : QStringLiteral("right");
    const QString fonts = rtl ? QStringLiteral("'Tajawal', Tahoma, Arial, sans-serif") : QStringLiteral("Tahoma, Arial, sans-serif");
    // Each arg() call fills the lowest markers still left, so the calls below must follow the
    // marker numbers: %1 to %3, then %4, %5 and %6, and so on to %9. A font size of 0 or less
    // falls back to the design's own, so A4 with 0 prints at 13px and with 16 at 16px.
    QString css = QStringLiteral("@page{size:%1;margin:%2}"
                          "html,body{margin:0;padding:0;background:#fff;color:#000;"
                          "-webkit-print-color-adjust:exact;print-color-adjust:exact}"
                          "body{font-family:%3;font-size:%4px}"
                          ".inv{%5;margin:0}"
                          ".center{text-align:center}"
                          ".store{font-size:%6;font-weight:bold}"
                          ".logo{max-height:%7px}"
                          ".heading{font-weight:bold}"
                          "hr.sep{border:0;border-top:1px dashed #000;height:0;margin:4px 0}"
                          "table{width:100%;border-collapse:collapse}"
                          "td,th{vertical-align:top}"
                          ".num{text-align:%8;white-space:nowrap}"
                          ".mid{text-align:center;white-space:nowrap}"
                          ".word{white-space:nowrap}"
                          ".unit{text-align:center}"
                          ".sub{font-size:0.85em}"
                          ".mods td{font-size:0.85em;padding-top:0}"
                          ".grand td{font-weight:bold;font-size:1.15em}"
                          ".section td{font-weight:bold}"
                          ".gap{width:%9px}")
               .arg(g.pageRule, g.margin, fonts)
               .arg(fontPx > 0 ? fontPx : g.fontPx)
               .arg(g.width, g.storeNameSize)
               .arg(g.logoMaxPx)
               .arg(end)
               .arg(g.detailsGapPx);
    // A4 has room for boxed cells with wide padding. The narrow papers get a smaller item font,
    // one line under the headings and hardly any padding, to leave the width to the text.
    if (design == QLatin1String("a4")) {
        css += QStringLiteral(".items th{background:#f1f1f1;border:1px solid #ccc;padding:8px}"
                              ".items td{border:1px solid #e5e5e5;padding:8px}"
                              ".totals td{padding:8px}");
    } else {
        css += QStringLiteral(".items{font-size:0.92em}"
                              ".items th{border-bottom:1px solid #000;padding:2px 1px}"
                              ".items td{padding:1px}"
                              ".totals td{padding:1px}");
    }
    // The embedded faces last: they are most of the text, and nothing above scans them.
    return rtl ? printfmt::printFontCss() + css : css;
}

QString DocumentFrame::page(const QString &title, const QString &css, const QString &content)
{
    const QString direction = dir();
    const QString lang = Translator::instance().locale().isEmpty() ? QStringLiteral("en") : Translator::instance().locale();
    // One arg() call with all five texts replaces the markers in a single pass. Chained calls
    // would scan the inserted content again, and a product name holding "%5" would then be taken
    // for a marker.
    return QStringLiteral("<!DOCTYPE html><html dir=\"%1\" lang=\"%2\"><head><meta charset=\"utf-8\"><title>%3</title>"
                          "<style>%4</style></head><body dir=\"%1\"><div class=\"inv\" dir=\"%1\">%5</div></body></html>")
        .arg(direction, lang, escapeHtml(title), css, content);
}

QString DocumentFrame::logoImage(const QString &logo, int maxPx)
{
    if (!printfmt::isPrintableLogo(logo))
        return {};
    // The image's own height, capped: Qt honours a height attribute but not max-height.
    const qsizetype comma = logo.indexOf(QLatin1Char(','));
    // The image data starts after the comma of the data URL. The buffer works on this array
    // without copying it, so the array must outlive both the buffer and the reader.
    QByteArray bytes = QByteArray::fromBase64(logo.mid(comma + 1).toLatin1());
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // The reader opens the buffer itself and takes the size from the image header where the format
    // allows it, without decoding the pixels. Data with no readable size gives no logo at all,
    // rather than a broken image.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    // With a cap of 70, an image 300 high prints at 70 and one 40 high stays at 40. No width is
    // written, so it follows from the proportions.
    const int height = std::min(size.height(), maxPx);
    return QStringLiteral("<img class=\"logo\" src=\"%1\" height=\"%2\" alt=\"\">").arg(escapeHtml(logo)).arg(height);
}

QString DocumentFrame::pairsLine(const QList<std::pair<QString, QString>> &pairs)
{
    QStringList parts;
    for (const auto &[label, value] : pairs)
        parts.append(QStringLiteral("%1: %2").arg(escapeHtml(label), escapeHtml(value)));
    // No pairs means no markup, so callers can append the result unchecked without leaving an
    // empty line on the paper.
    if (parts.isEmpty())
        return {};
    return QStringLiteral("<div class=\"center\" align=\"center\">%1</div>").arg(parts.join(QStringLiteral(" &middot; ")));
}

// A field prints when its switch is on and its text is not empty. The logo has a further
// condition, as logoImage() may reject it; its wrapper is then left out too.
QString DocumentFrame::shopHeader(const PrintSettings &settings, const QString &heading)
{
    QString html = QStringLiteral("<div class=\"center head\" align=\"center\">");
    const Geometry g = geometry(settings.effectiveDesign());
    if (settings.isOn("fields", "logo")) {
        const QString logo = logoImage(settings.logo, g.logoMaxPx);
        if (!logo.isEmpty())
            html += QStringLiteral("<div class=\"center\" align=\"center\">%1</div>").arg(logo);
    }
    if (settings.isOn("fields", "store_name") && !settings.storeName.isEmpty())
        html += QStringLiteral("<div class=\"store center\" align=\"center\">%1</div>").arg(escapeHtml(settings.storeName));
    if (settings.isOn("fields", "address") && !settings.address.isEmpty())
        html += QStringLiteral("<div class=\"center\" align=\"center\">%1</div>").arg(escapeHtml(settings.address));
    // Tax number and commercial register are collected first because they share one line; with
    // just one of them, pairsLine() writes no dot.
    QList<std::pair<QString, QString>> pairs;
    if (settings.isOn("fields", "tax_number") && !settings.taxNumber.isEmpty())
        pairs.append({settings.label(QStringLiteral("Tax Number")), settings.taxNumber});
    if (settings.isOn("fields", "commercial_register") && !settings.commercialRegister.isEmpty())
        pairs.append({settings.label(QStringLiteral("Commercial Register")), settings.commercialRegister});
    html += pairsLine(pairs);
    if (!heading.isEmpty())
        html += QStringLiteral("<div class=\"heading center\" align=\"center\">%1</div>").arg(escapeHtml(heading));
    return html + QStringLiteral("</div>");
}

QString DocumentFrame::detailsTable(const QList<std::pair<QString, QString>> &rows, bool twoColumns, int gapPx)
{
    if (rows.isEmpty())
        return {};
    const QString direction = dir();
    const QString start = startSide();
    QString html = QStringLiteral("<table class=\"details\" dir=\"%1\" width=\"100%\" cellspacing=\"0\" cellpadding=\"1\">").arg(direction);
    // Label and value in one cell, so that a long value wraps under its own label.
    const QString width = twoColumns ? QStringLiteral("50%") : QStringLiteral("100%");
    // The direction marks are added before escaping, so the whole value, marks included, passes
    // through escapeHtml() once.
    const auto cell = [&start, &width](const std::pair<QString, QString> &row) {
        return QStringLiteral("<td align=\"%1\" width=\"%2\"><b>%3:</b> %4</td>")
            .arg(start, width, escapeHtml(row.first), escapeHtml(isolateValue(row.second)));
    };
    const int perRow = twoColumns ? 2 : 1;
    // Takes one or two entries per table row. Five entries in two columns make three rows,
    // starting at 0, 2 and 4; the last has no partner, and an empty half-width cell keeps its
    // columns in line with those above.
    for (qsizetype i = 0; i < rows.size(); i += perRow) {
        html += QStringLiteral("<tr>") + cell(rows.at(i));
        if (twoColumns) {
            html += QStringLiteral("<td class=\"gap\" width=\"%1\"></td>").arg(gapPx);
            html += i + 1 < rows.size() ? cell(rows.at(i + 1)) : QStringLiteral("<td width=\"50%\"></td>");
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

// U+2068 opens an isolate whose direction comes from its first strong letter, and U+2069 closes
// it. The two must stay paired, or the isolate would run on into the text that follows.
QString DocumentFrame::isolateValue(const QString &text)
{
    // Dates, numbers and names each keep the order of their own first letter.
    return isRtl() ? QChar(0x2068) + text + QChar(0x2069) : text;
}

// Differs from isolateValue() in the opening mark: U+2066 forces left to right whatever the text
// begins with, so a currency in Arabic letters does not turn the amount around.
QString DocumentFrame::isolate(const QString &text)
{
    // An amount with its currency keeps its own order inside right-to-left lines.
    return isRtl() ? QChar(0x2066) + text + QChar(0x2069) : text;
}

QString DocumentFrame::footer(const PrintSettings &settings)
{
    QString html = QStringLiteral("<div class=\"center foot\" align=\"center\">");
    QList<std::pair<QString, QString>> pairs;
    if (settings.isOn("fields", "mobile") && !settings.mobile.isEmpty())
        pairs.append({settings.label(QStringLiteral("Mobile")), settings.mobile});
    if (settings.isOn("fields", "phone") && !settings.phone.isEmpty())
        pairs.append({settings.label(QStringLiteral("Phone")), settings.phone});
    html += pairsLine(pairs);
    QStringList lines;
    const QString message = settings.effectiveOptions().value(QLatin1String("footer_message")).toString();
    // Blank lines are dropped and the rest trimmed, which also removes a carriage return before
    // the line break. "Thanks", an empty line and " Come again " thus give two lines.
    for (QString line : message.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    // A missing message reads as empty text, so it ends up here just like one made of blanks, and
    // the footer has at least one message line.
    if (lines.isEmpty())
        lines.append(t(QStringLiteral("Thank you")));
    for (const QString &line : lines)
        html += QStringLiteral("<div class=\"center\" align=\"center\">%1</div>").arg(escapeHtml(line));
    return html + QStringLiteral("</div>");
}
