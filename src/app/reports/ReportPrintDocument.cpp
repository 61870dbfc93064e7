/*
 * Writes a report as one HTML string with its style sheet, and the page layout that goes with it.
 * The column count decides the orientation, type size and padding through lookFor, which both
 * layout and build ask, so the paper and the HTML agree. Both html overloads run build and differ
 * only in whether the rows are let go on the way. Body cells and totals share cellText and the
 * same alignment classes, so a total is formatted like the column above it.
 */
#include "app/reports/ReportPrintDocument.h"

#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/printing/PrintFormat.h"

#include <QLocale>

namespace {

// The weights count only against each other: a text column gets 1.8 times the width of a money or
// quantity column.
double weightOf(ReportColumnType type)
{
    switch (type) {
    case ReportColumnType::Text:
        return 1.8;
    case ReportColumnType::Date:
        return 1.2;
    case ReportColumnType::Badge:
        return 1.1;
    default:
        return 1;
    }
}

bool isEmptyValue(const QVariant &value)
{
    // A zero is not empty, since its text is "0"; it prints as an amount while a null leaves the
    // cell blank.
    return !value.isValid() || value.isNull() || value.toString().isEmpty();
}

QString esc(const QVariant &value)
{
    return printfmt::escapeHtml(value);
}

} // namespace

ReportPrintDocument::Look ReportPrintDocument::lookFor(int columns)
{
    Look look;
    look.landscape = columns > 6;
    // The widest case is tested first, as nine columns also satisfy the second test. Six columns
    // give portrait at 12 px, seven landscape at 10 px, nine landscape at 9 px.
    if (columns > 8) {
        look.fontPx = 9;
        look.padding = QStringLiteral("4px 5px");
    } else if (columns > 6) {
        look.fontPx = 10;
        look.padding = QStringLiteral("5px 6px");
    } else {
        look.fontPx = 12;
        look.padding = QStringLiteral("7px 9px");
    }
    return look;
}

PrintLayout ReportPrintDocument::layout(const ReportData &data)
{
    const Look look = lookFor(int(data.columns.size()));
    PrintLayout layout;
    // The sizes are width and height in millimetres. They must match the orientation and the 12 mm
    // margin that build writes into its @page rule.
    layout.page = look.landscape ? PageSetup{297, 210} : PageSetup{210, 297};
    layout.marginMm = 12;
    layout.documentName = data.fileName.isEmpty() ? data.title : data.fileName;
    return layout;
}

QStringList ReportPrintDocument::columnWidths(const QList<ReportColumn> &columns)
{
    double total = 0;
    for (const ReportColumn &column : columns)
        total += weightOf(column.type);
    QStringList widths;
    // Text, date and money columns weigh 1.8, 1.2 and 1, together 4, and so get 45.00%, 30.00% and
    // 25.00%. Each share is rounded by itself, so three equal columns add up to 99.99%.
    for (const ReportColumn &column : columns)
        widths.append(QString::number(total > 0 ? weightOf(column.type) / total * 100 : 0, 'f', 2) + QLatin1Char('%'));
    return widths;
}

QString ReportPrintDocument::cellText(const ReportColumn &column, const QVariant &value, const ReportMeta &meta)
{
    // Empty values leave before the formatting, which would otherwise be asked to turn a missing
    // amount into a number.
    if (isEmptyValue(value))
        return {};
    switch (column.type) {
    case ReportColumnType::Money:
        return printfmt::formatAmount(value, meta.currency, meta.digits);
    case ReportColumnType::Qty:
        return printfmt::formatQuantity(value);
    case ReportColumnType::Number:
        // The rounding has to come before the cast, which alone would cut 2.7 down to 2.
        return QString::number(qint64(num::roundHalfUp(num::fromValue(value))));
    case ReportColumnType::Percent:
        // The value is taken as already being in percent: 12.5 prints as "12.5%" and is not
        // multiplied by 100.
        return num::shortest(num::fromValue(value)) + QLatin1Char('%');
    default:
        return value.toString();
    }
}

QString ReportPrintDocument::html(const ReportData &data, bool pageRtl, const QString &pageLang)
{
    // With no list to release, build only reads, and the caller's rows are left as they were.
    return build(data, nullptr, pageRtl, pageLang);
}

QString ReportPrintDocument::html(ReportData &&data, bool pageRtl, const QString &pageLang)
{
    // Both arguments refer to the same report: build reads the rows through the first and empties
    // them through the second. Inside this function data is a named variable, so the call hands
    // over a reference and moves nothing.
    return build(data, &data.rows, pageRtl, pageLang);
}

// `release` is either null or the address of data.rows itself. When it is set, a row's content is
// gone after its turn in the loop, so nothing further down may read cell values from the rows
// again.
QString ReportPrintDocument::build(const ReportData &data, ReportRows *release, bool pageRtl, const QString &pageLang)
{
    // The report's own direction wins over the page's. The language is settled separately: the
    // report's, then the page's, then "en".
    const bool rtl = data.meta.rtl.value_or(pageRtl);
    QString lang = data.meta.lang;
    if (lang.isEmpty())
        lang = pageLang.isEmpty() ? QStringLiteral("en") : pageLang;
    const Look look = lookFor(int(data.columns.size()));
    // A report without columns still has its title row, and a colspan of 0 would not be a valid
    // span for it.
    const int columns = qMax(1, int(data.columns.size()));
    const QString fontFamily = rtl ? QStringLiteral("'Tajawal', Tahoma, Arial, sans-serif") : QStringLiteral("Tahoma, Arial, sans-serif");
    // Start and end swap with the direction, so text begins at the reading edge and figures line
    // up at the opposite one.
    const QString start = rtl ? QStringLiteral("right") : QStringLiteral("left");
    const QString end = rtl ? QStringLiteral("left") : QStringLiteral("right");

    QString html;
    html += QStringLiteral("<!DOCTYPE html><html lang=\"%1\" dir=\"%2\"><head><meta charset=\"utf-8\"><title>%3</title><style>")
                .arg(esc(lang), rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"),
                     esc(data.fileName.isEmpty() ? data.title : data.fileName));
    if (rtl)
        html += printfmt::printFontCss();
    // Each chained arg call fills the lowest markers still open, so the calls below must keep the
    // order of the numbers: orientation and font family, type size, padding and start side, title
    // size, end side. The title is 4 px larger than the body, 16 px over 12 px.
    html += QStringLiteral("@page { size: A4 %1; margin: 12mm; }"
                           "body { margin: 0; font-family: %2; font-size: %3px; color: #111; background: #fff; }"
                           ".head { text-align: center; margin-bottom: 6px; }"
                           ".store { font-size: 20px; font-weight: bold; }"
                           ".contact { color: #666; }"
                           "hr { border: 0; border-top: 1px solid #ccc; }"
                           "table { width: 100%; border-collapse: collapse; table-layout: fixed; }"
                           "th, td { border: 1px solid #ccc; padding: %4; word-wrap: break-word; overflow-wrap: anywhere; "
                           "text-align: %5; }"
                           "th { background: #f1f1f1; }"
                           ".title { font-size: %6px; font-weight: bold; text-align: center; background: #fff; }"
                           ".period { color: #666; text-align: center; background: #fff; font-weight: normal; }"
                           "tr.even td { background: #fafafa; }"
                           "tr.totals td { font-weight: bold; border-top: 2px solid #000; }"
                           ".num { text-align: %7; white-space: nowrap; }"
                           ".center { text-align: center; }"
                           ".foot { margin-top: 8px; color: #666; }"
                           "</style></head><body>")
                .arg(look.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"), fontFamily)
                .arg(look.fontPx)
                .arg(look.padding, start)
                .arg(look.fontPx + 4)
                .arg(end);

    const ReportMeta &meta = data.meta;
    const bool hasLogo = !meta.logo.isEmpty() && printfmt::isPrintableLogo(meta.logo);
    // The heading block is left out when there is nothing to show in it. A logo counts only if
    // isPrintableLogo accepts it, so a refused logo alone does not open an empty block.
    if (hasLogo || !meta.storeName.isEmpty() || !meta.address.isEmpty() || !meta.phone.isEmpty()) {
        html += QStringLiteral("<div class=\"head\">");
        if (hasLogo)
            html += QStringLiteral("<img src=\"%1\" style=\"max-height:70px;max-width:160px\" height=\"70\"><br>").arg(esc(meta.logo));
        if (!meta.storeName.isEmpty())
            html += QStringLiteral("<div class=\"store\">%1</div>").arg(esc(meta.storeName));
        // The separator is placed by the join, so an address without a phone, or the reverse, has
        // no stray bullet beside it.
        QStringList contact;
        for (const QString &part : {meta.address, meta.phone})
            if (!part.trimmed().isEmpty())
                contact.append(part.trimmed());
        if (!contact.isEmpty())
            html += QStringLiteral("<div class=\"contact\">%1</div>").arg(esc(contact.join(QStringLiteral(" • "))));
        html += QStringLiteral("</div>");
    }
    html += QStringLiteral("<hr>");

    const QStringList widths = columnWidths(data.columns);
    // The title and period are rows of the table's head along with the column headers, so a
    // renderer that repeats the head on each page repeats them too.
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"%1\"><thead>").arg(look.fontPx < 12 ? 4 : 7);
    // The title goes in with the last arg call, so a "%1" inside the title itself is not taken for
    // a marker.
    html += QStringLiteral("<tr><th class=\"title\" colspan=\"%1\">%2</th></tr>").arg(columns).arg(esc(data.title));
    if (!data.subtitle.isEmpty())
        html += QStringLiteral("<tr><th class=\"period\" colspan=\"%1\">%2</th></tr>").arg(columns).arg(esc(data.subtitle));
    html += QStringLiteral("<tr>");
    for (int i = 0; i < data.columns.size(); ++i)
        html += QStringLiteral("<th width=\"%1\">%2</th>").arg(widths.at(i), esc(data.columns.at(i).header));
    html += QStringLiteral("</tr></thead><tbody>");

    // Text cells get no class and follow the start alignment of the td rule. Badges are centred,
    // and every other type, dates included, is set at the end side without wrapping.
    auto cellClass = [](const ReportColumn &column) {
        if (column.type == ReportColumnType::Badge)
            return QStringLiteral(" class=\"center\"");
        if (column.type != ReportColumnType::Text)
            return QStringLiteral(" class=\"num\"");
        return QString();
    };
    // A report without rows shows one cell across the full width, and the totals row further down
    // is left out as well.
    if (data.rows.isEmpty()) {
        html += QStringLiteral("<tr><td class=\"center\" colspan=\"%1\">%2</td></tr>").arg(columns).arg(esc(t(QStringLiteral("No Data"))));
    } else {
        for (int r = 0; r < data.rows.size(); ++r) {
            const ReportRow &row = data.rows.at(r);
            // The index starts at 0, so odd values of r are the second, fourth and later even rows
            // on paper.
            html += r % 2 == 1 ? QStringLiteral("<tr class=\"even\" bgcolor=\"#fafafa\">") : QStringLiteral("<tr>");
            // Both markers are filled by one arg call, which does not scan what it inserts, so a
            // cell that contains "%2" prints as written.
            for (const ReportColumn &column : data.columns)
                html += QStringLiteral("<td%1>%2</td>").arg(cellClass(column), esc(cellText(column, row.value(column.field), meta)));
            html += QStringLiteral("</tr>");
            // The row is replaced by an empty one and not removed: the list keeps its length, so
            // the loop's index and the check for rows before the totals still hold. This must
            // follow the cells, which read through a reference to the same row.
            if (release)
                (*release)[r] = ReportRow();
        }
    }
    html += QStringLiteral("</tbody>");
    if (!data.rows.isEmpty()) {
        html += QStringLiteral("<tfoot><tr class=\"totals\">");
        for (int i = 0; i < data.columns.size(); ++i) {
            const ReportColumn &column = data.columns.at(i);
            QString text;
            // The first cell belongs to the label whatever the column's type, and therefore takes
            // no alignment class. A totalled column with no stored total stays blank instead of
            // showing zero.
            if (i == 0)
                text = data.totalsLabel;
            else if (column.isTotalled() && data.totals.contains(column.field))
                text = cellText(column, data.totals.value(column.field), meta);
            html += QStringLiteral("<td%1><b>%2</b></td>").arg(i == 0 ? QString() : cellClass(column), esc(text));
        }
        html += QStringLiteral("</tr></tfoot>");
    }
    html += QStringLiteral("</table>");
    // The foot is a second table, so its cells carry an inline border of 0 to undo the border the
    // style sheet gives to every td.
    html += QStringLiteral("<table class=\"foot\" width=\"100%\" style=\"border:0\"><tr><td style=\"border:0;text-align:%1\">%2 %3</td>"
                           "<td style=\"border:0;text-align:%4\">%5</td></tr></table>")
                .arg(start, esc(t(QStringLiteral("Printed At"))), esc(meta.printedAt), end, esc(meta.storeName));
    html += QStringLiteral("</body></html>");
    return html;
}
