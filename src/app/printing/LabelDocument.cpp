#include "app/printing/LabelDocument.h"

#include "app/i18n/Translator.h"
#include "app/printing/BarcodeSymbology.h"
#include "app/printing/PrintFormat.h"

#include <QHash>
#include <QImage>
#include <QPair>

#include <cmath>

using printfmt::escapeHtml;

namespace {

constexpr double MmPerPt = 25.4 / 72.0;
// Qt takes line heights only as a share of the font's own: Tajawal's lines are about 1.63
// times its size (2.25 in bold), so 90 % and 75 % keep a label's lines compact; each line is
// budgeted at 1.5 times the size (1.75 in bold), the slack going to the bars, so a label never spills.
constexpr int LineHeightPercent = 90;
constexpr int BoldLineHeightPercent = 75; // the bold face's lines are taller still
constexpr double LineBudget = 1.5;
constexpr double BoldLineBudget = 1.75;
constexpr double PaddingMm = 1.5;

bool isOn(const QJsonObject &options, const char *key)
{
    return options.value(QLatin1String(key)).toBool();
}

// A transparent image that holds a table cell at a fixed height: Qt's layout has no row
// heights, and a label must keep its size whatever its texts.
const QString &spacerImage()
{
    static const QString url = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        return barcode::pngDataUrl(image);
    }();
    return url;
}

class LabelBuilder
{
public:
    LabelBuilder(const QJsonObject &options, const LabelDocument::Target &target)
        : m_options(options), m_target(target), m_preset(findLabelPreset(options.value(QStringLiteral("preset")).toString()))
    {
    }

    const LabelPreset &preset() const { return m_preset; }

    double px(double mm) const { return mm * m_target.cssPxPerMm; }
    // Qt's style sheets take font sizes in whole pixels.
    double ptPx(double pt) const { return std::max(1.0, std::round(px(pt * MmPerPt))); }

    // The label's box: the preset's size, 2 px less high on rolls (a roll's page must not
    // spill onto a second one).
    double boxHeightPx() const { return px(m_preset.heightMm) - (m_preset.sheet ? 0 : 2); }

    QString label(const LabelRow &row) const { return label(row, boxHeightPx()); }

    // A label `height` pixels high (sheet rows alternate whole pixels so that they add up).
    QString label(const LabelRow &row, double height) const
    {
        const double width = px(m_preset.widthMm);
        const double pad = px(PaddingMm);
        // A few pixels short of the box, so that no renderer's rounding widens a cell.
        const double innerWidth = width - 2 * pad - 4;
        double textHeight = 0;
        QString top;
        QString bottom;

        const QString storeName = m_options.value(QStringLiteral("store_name")).toString().trimmed();
        if (isOn(m_options, "show_store_name") && !storeName.isEmpty()) {
            top += line(escapeHtml(storeName), 6, false, storeName.isRightToLeft() ? QStringLiteral("rtl") : QStringLiteral("ltr"), 1);
            textHeight += lineHeight(6);
        }
        if (isOn(m_options, "show_name") && !row.name.isEmpty()) {
            const QString name = fitLines(row.name, 7, innerWidth, 2);
            const int lines = name.size() * charWidth(7) > innerWidth ? 2 : 1;
            top += line(escapeHtml(name), 7, true, row.name.isRightToLeft() ? QStringLiteral("rtl") : QStringLiteral("ltr"), lines);
            textHeight += lineHeight(7, true) * lines;
        }

        const std::optional<barcode::Modules> modules = barcode::encode(row.barcode);
        const bool showDigits = isOn(m_options, "show_code") || !modules;
        if (showDigits && !row.barcode.isEmpty()) {
            bottom += digits(row.barcode);
            textHeight += lineHeight(7);
        }
        if (isOn(m_options, "show_price") && !row.price.isEmpty()) {
            bottom += line(QStringLiteral("<span dir=\"ltr\">%1</span>").arg(ltr(escapeHtml(row.price))), 8, true, QString(), 1);
            textHeight += lineHeight(8, true);
        }
        if (isOn(m_options, "show_packing_date") && !row.packingDate.isEmpty()) {
            bottom += line(escapeHtml(t(QStringLiteral("Packing"))) + QStringLiteral(" <span dir=\"ltr\">%1</span>").arg(ltr(escapeHtml(row.packingDate))),
                           6, false, QString(), 1);
            textHeight += lineHeight(6);
        }
        if (isOn(m_options, "show_expiry_date") && !row.expiryDate.isEmpty()) {
            bottom += line(escapeHtml(t(QStringLiteral("Expiry"))) + QStringLiteral(" <span dir=\"ltr\">%1</span>").arg(ltr(escapeHtml(row.expiryDate))),
                           6, false, QString(), 1);
            textHeight += lineHeight(6);
        }
        if (isOn(m_options, "show_expire_after") && !row.expireAfter.isEmpty()) {
            bottom += line(escapeHtml(row.expireAfter), 6, true, QString(), 1);
            textHeight += lineHeight(6, true);
        }

        // The bars take what the texts leave, at least 5 mm.
        QString bars;
        if (modules) {
            const double areaHeight = std::max(px(5), height - 2 * pad - textHeight - 8);
            const double areaWidthMm = innerWidth / m_target.cssPxPerMm;
            const int dotsWide = int(std::floor(areaWidthMm * m_target.dotsPerMm));
            const int dotsHigh = std::max(1, int(std::floor(areaHeight / m_target.cssPxPerMm * m_target.dotsPerMm)));
            if (const std::optional<QImage> image = barcode::render(*modules, dotsWide, dotsHigh)) {
                bars = QStringLiteral("<p align=\"center\" style=\"font-size:1px\"><img src=\"%1\" width=\"%2\" height=\"%3\"></p>")
                           .arg(barcode::pngDataUrl(*image))
                           .arg(innerWidth, 0, 'f', 2)
                           .arg(areaHeight, 0, 'f', 2);
            } else if (!isOn(m_options, "show_code")) {
                // Too wide to draw at one dot a module: the digits stand in for the bars.
                bottom.prepend(digits(row.barcode));
            }
        }

        // Qt reads table widths as whole pixels.
        return QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\" width=\"%1\" style=\"border-collapse:collapse\"><tr>"
                              "<td width=\"1\" style=\"font-size:1px\"><img src=\"%2\" width=\"1\" height=\"%3\"></td>"
                              "<td valign=\"top\" align=\"center\" style=\"padding:%4px\">%5%6%7</td></tr></table>")
            .arg(int(std::floor(width)))
            .arg(spacerImage())
            .arg(height, 0, 'f', 2)
            .arg(pad, 0, 'f', 2)
            .arg(top, bars, bottom);
    }

    // The "!important" keeps labels off the print engine's fast receipt layout, which knows
    // neither fixed boxes nor page breaks; QTextDocument lays them out.
    QString document(const QString &body) const
    {
        // Labels sit on the stock left to right whatever the language; each text keeps its own
        // direction (a mirrored grid of nested tables would also lose a column).
        const QString lang = Translator::instance().locale().isEmpty() ? QStringLiteral("en") : Translator::instance().locale();
        return QStringLiteral("<!DOCTYPE html><html dir=\"ltr\" lang=\"%1\"><head><meta charset=\"utf-8\"><title>%2</title><style>%3"
                              "body{margin:0;font-size:1px;font-family:'Tajawal','Segoe UI',Tahoma,sans-serif;color:#000;background:#fff}"
                              "p{margin:0}table{border-collapse:collapse !important}</style></head><body dir=\"ltr\">%4</body></html>")
            .arg(lang, escapeHtml(t(QStringLiteral("Barcode Labels"))), printfmt::printFontCss())
            .arg(body);
    }

private:
    double lineHeight(double pt, bool bold = false) const { return ptPx(pt) * (bold ? BoldLineBudget : LineBudget); }
    double charWidth(double pt) const { return ptPx(pt) * 0.55; }

    // Cut to about `lines` lines of the width, with an ellipsis.
    QString fitLines(const QString &text, double pt, double width, int lines) const
    {
        const int fits = std::max(4, int(width * lines / charWidth(pt)));
        return text.size() <= fits ? text : text.left(fits - 1) + QStringLiteral("…");
    }

    // A date or an amount kept left to right inside a right-to-left line (Qt ignores a span's
    // own direction there).
    static QString ltr(const QString &text) { return QChar(0x2066) + text + QChar(0x2069); }

    // The code's digits, always left to right.
    QString digits(const QString &code) const
    {
        return QStringLiteral("<p align=\"center\" dir=\"ltr\" style=\"font-size:%1px;line-height:%2%;letter-spacing:0.5px\">%3</p>")
            .arg(int(ptPx(7)))
            .arg(LineHeightPercent)
            .arg(escapeHtml(code));
    }

    QString line(const QString &html, double pt, bool bold, const QString &dir, int) const
    {
        // Qt gives a span inside the paragraph the body's size, not the paragraph's: the
        // left-to-right spans (amounts, dates) carry the size themselves.
        QString content = html;
        content.replace(QStringLiteral("<span dir=\"ltr\">"),
                        QStringLiteral("<span dir=\"ltr\" style=\"font-size:%1px\">").arg(int(ptPx(pt))));
        return QStringLiteral("<p align=\"center\"%1 style=\"font-size:%2px;line-height:%3%;%4\">%5</p>")
            .arg(dir.isEmpty() ? QString() : QStringLiteral(" dir=\"%1\"").arg(dir))
            .arg(int(ptPx(pt)))
            .arg(bold ? BoldLineHeightPercent : LineHeightPercent)
            .arg(bold ? QStringLiteral("font-weight:bold") : QString())
            .arg(content);
    }

    const QJsonObject &m_options;
    LabelDocument::Target m_target;
    const LabelPreset &m_preset;
};

} // namespace

QString LabelDocument::build(const QList<LabelRow> &rows, const QJsonObject &options, const Target &target)
{
    const LabelBuilder builder(options, target);
    QList<qsizetype> sources; // the row of each label, in print order
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (int i = 0; i < std::max(1, rows.at(r).qty); ++i)
            sources.append(r);
    QString body;
    if (!builder.preset().sheet) {
        QHash<qsizetype, QString> made;
        for (qsizetype i = 0; i < sources.size(); ++i) {
            auto found = made.find(sources.at(i));
            if (found == made.end())
                found = made.insert(sources.at(i), builder.label(rows.at(sources.at(i))));
            const bool last = i + 1 == sources.size();
            body += last ? *found : QStringLiteral("<div style=\"page-break-after:always\">%1</div>").arg(*found);
        }
        return builder.document(body);
    }
    // The sheet: blocks of 24 (8 rows of 3), each block one page. Qt rounds table rows up to
    // whole pixels, so each row's height is where it must end less where it starts, rounded:
    // eight rows end at 296 mm as on the label stock, not two pixels lower.
    const double rowMm = builder.preset().heightMm;
    QList<double> rowHeights;
    for (int k = 0; k < SheetRows; ++k)
        rowHeights.append(std::round(builder.px(rowMm * (k + 1))) - std::round(builder.px(rowMm * k)));
    QHash<QPair<qsizetype, int>, QString> made;
    const auto labelAt = [&](qsizetype i, int rowOnPage) {
        const QPair<qsizetype, int> key{sources.at(i), rowOnPage};
        auto found = made.find(key);
        if (found == made.end())
            found = made.insert(key, builder.label(rows.at(sources.at(i)), rowHeights.at(rowOnPage)));
        return *found;
    };
    const int perPage = SheetColumns * SheetRows;
    const int cellWidth = int(std::floor(builder.px(builder.preset().widthMm)));
    // One table: eight rows fill a page to its foot, so Qt starts the ninth on the next page
    // by itself. (Tables one a page would need a block between them that spills onto a page of
    // its own.) One pixel from the top of the sheet keeps the 0.5 mm at its foot.
    body += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\" align=\"center\" style=\"margin-top:1px\">");
    for (qsizetype r = 0; r < sources.size(); r += SheetColumns) {
        const int rowOnPage = int((r % perPage) / SheetColumns);
        body += QStringLiteral("<tr>");
        for (qsizetype c = r; c < r + SheetColumns; ++c)
            body += QStringLiteral("<td valign=\"top\" width=\"%1\">%2</td>")
                        .arg(cellWidth)
                        .arg(c < sources.size() ? labelAt(c, rowOnPage) : QString());
        body += QStringLiteral("</tr>");
    }
    body += QStringLiteral("</table>");
    return builder.document(body);
}

QString LabelDocument::single(const LabelRow &row, const QJsonObject &options, const Target &target)
{
    const LabelBuilder builder(options, target);
    return builder.document(builder.label(row));
}

QString LabelDocument::previewHtml(const LabelRow &row, const QJsonObject &options)
{
    return single(row, options);
}

QSizeF LabelDocument::previewSize(const QString &presetId)
{
    const LabelPreset &preset = findLabelPreset(presetId);
    return {preset.widthMm * 96.0 / 25.4, preset.heightMm * 96.0 / 25.4};
}
