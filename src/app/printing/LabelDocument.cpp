#include "app/printing/LabelDocument.h"

#include "app/i18n/Translator.h"
#include "app/printing/BarcodeSymbology.h"
#include "app/printing/PrintFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPair>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

#include <atomic>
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
// Room between the texts above the bars and the bars: a bold name's descenders must not touch
// them.
constexpr double BarsGapMm = 0.8;
// Measured text is given this share of the width: the printed layout may round a little wider.
constexpr double MeasuredWidthShare = 0.92;

// Room kept below measured texts, for the renderer's rounding of rows to whole pixels.
constexpr double MeasuredSlackPx = 3;

// Lays a label out as the print layout does, for its height alone: images keep the sizes
// their tags give and are not decoded.
class MeasuringDocument : public QTextDocument
{
protected:
    QVariant loadResource(int type, const QUrl &) override
    {
        if (type != QTextDocument::ImageResource)
            return {};
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
};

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
        const double pad = px(PaddingMm);
        // The bars take what the texts leave, at least 5 mm; when the texts leave less, the name
        // keeps one line. Measured where the print font is at hand, else from line budgets.
        for (int nameLines : {2, 1}) {
            const Parts parts = partsOf(row, nameLines);
            const std::optional<double> measured = measuredHeight(compose(parts, 0, 1));
            const double textHeight = measured ? *measured - 2 * pad : parts.budget;
            const double area = height - 2 * pad - textHeight - (measured ? MeasuredSlackPx : 8);
            if (area >= px(5) || nameLines == 1 || !parts.twoLineName)
                return compose(parts, std::max(px(5), area), height);
        }
        return {};
    }

    // What a label shows, without its bars' height yet.
    struct Parts
    {
        QString top;     // store name and product name
        QString bottom;  // digits, price, dates
        std::optional<barcode::Modules> modules;
        bool twoLineName = false;
        double budget = 0; // the texts' height by line budgets
    };

    Parts partsOf(const LabelRow &row, int nameLines) const
    {
        Parts parts;
        const double innerWidth = this->innerWidth();
        const QString storeName = m_options.value(QStringLiteral("store_name")).toString().trimmed();
        if (isOn(m_options, "show_store_name") && !storeName.isEmpty()) {
            parts.top += line(escapeHtml(storeName), 6, false, storeName.isRightToLeft() ? QStringLiteral("rtl") : QStringLiteral("ltr"), 1);
            parts.budget += lineHeight(6);
        }
        if (isOn(m_options, "show_name") && !row.name.isEmpty()) {
            const auto [name, lines] = fitLines(row.name, 7, true, innerWidth, nameLines);
            parts.top += line(escapeHtml(name), 7, true, row.name.isRightToLeft() ? QStringLiteral("rtl") : QStringLiteral("ltr"), lines);
            parts.budget += lineHeight(7, true) * lines;
            parts.twoLineName = lines > 1;
        }
        if (!parts.top.isEmpty())
            parts.budget += px(BarsGapMm);

        parts.modules = drawsBars(row.barcode) ? barcode::encode(row.barcode) : std::nullopt;
        // A code that prints no bars always shows its digits.
        if ((isOn(m_options, "show_code") || !parts.modules) && !row.barcode.isEmpty()) {
            parts.bottom += digits(row.barcode);
            parts.budget += lineHeight(7);
        }
        if (isOn(m_options, "show_price") && !row.price.isEmpty()) {
            parts.bottom += line(QStringLiteral("<span dir=\"ltr\">%1</span>").arg(ltr(escapeHtml(row.price))), 8, true, QString(), 1);
            parts.budget += lineHeight(8, true);
        }
        if (isOn(m_options, "show_packing_date") && !row.packingDate.isEmpty()) {
            parts.bottom += line(escapeHtml(t(QStringLiteral("Packing"))) + QStringLiteral(" <span dir=\"ltr\">%1</span>").arg(ltr(escapeHtml(row.packingDate))),
                                 6, false, QString(), 1);
            parts.budget += lineHeight(6);
        }
        if (isOn(m_options, "show_expiry_date") && !row.expiryDate.isEmpty()) {
            parts.bottom += line(escapeHtml(t(QStringLiteral("Expiry"))) + QStringLiteral(" <span dir=\"ltr\">%1</span>").arg(ltr(escapeHtml(row.expiryDate))),
                                 6, false, QString(), 1);
            parts.budget += lineHeight(6);
        }
        if (isOn(m_options, "show_expire_after") && !row.expireAfter.isEmpty()) {
            parts.bottom += line(escapeHtml(row.expireAfter), 6, true, QString(), 1);
            parts.budget += lineHeight(6, true);
        }
        return parts;
    }

    // A few pixels short of the box, so that no renderer's rounding widens a cell.
    double innerWidth() const { return px(m_preset.widthMm) - 2 * px(PaddingMm) - 4; }

    // The label's table: the texts around bars `areaHeight` high (none when 0), the box held
    // `height` high by the spacer.
    QString compose(const Parts &parts, double areaHeight, double height) const
    {
        const double width = px(m_preset.widthMm);
        const double innerWidth = this->innerWidth();
        QString bars;
        if (parts.modules && areaHeight > 0) {
            // As many whole dots a module as fit; the strip of modules stretched to exactly that.
            const int dotsWide = int(std::floor(innerWidth / m_target.cssPxPerMm * m_target.dotsPerMm));
            const int scale = barcode::pixelsPerModule(*parts.modules, dotsWide);
            const double barsWidth = parts.modules->totalWidth() * scale / m_target.dotsPerMm * m_target.cssPxPerMm;
            bars = QStringLiteral("<p align=\"center\" style=\"font-size:1px;margin-top:%4px\"><img src=\"%1\" width=\"%2\" height=\"%3\"></p>")
                       .arg(barcode::pngDataUrl(barcode::moduleStrip(*parts.modules)))
                       .arg(barsWidth, 0, 'f', 4)
                       .arg(areaHeight, 0, 'f', 2)
                       .arg(parts.top.isEmpty() ? 0 : int(std::round(px(BarsGapMm))));
        } else if (parts.modules) {
            // Measuring: the gap above the bars stays.
            bars = QStringLiteral("<p style=\"font-size:1px;margin-top:%1px\"></p>").arg(parts.top.isEmpty() ? 0 : int(std::round(px(BarsGapMm))));
        }
        // Qt reads table widths as whole pixels.
        return QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\" width=\"%1\" style=\"border-collapse:collapse\"><tr>"
                              "<td width=\"1\" style=\"font-size:1px\"><img src=\"%2\" width=\"1\" height=\"%3\"></td>"
                              "<td valign=\"top\" align=\"center\" style=\"padding:%4px\">%5%6%7</td></tr></table>")
            .arg(int(std::floor(width)))
            .arg(spacerImage())
            .arg(height, 0, 'f', 2)
            .arg(px(PaddingMm), 0, 'f', 2)
            .arg(parts.top, bars, parts.bottom);
    }

    // The height of a label's table as the print layout lays it out (QTextDocument, no
    // margin, design metrics), when the print font is at hand.
    std::optional<double> measuredHeight(const QString &table) const
    {
        if (!printFont(ptPx(7), true))
            return std::nullopt;
        MeasuringDocument measuring;
        measuring.setDocumentMargin(0);
        measuring.setUseDesignMetrics(true);
        measuring.setHtml(document(table, false));
        measuring.setTextWidth(px(m_preset.widthMm));
        // Lines of a reduced line height still reach down by their full height: a page's
        // bottom must hold that, or the printed page moves the last line onto the next one.
        double bottom = measuring.size().height();
        QAbstractTextDocumentLayout *layout = measuring.documentLayout();
        for (QTextBlock block = measuring.begin(); block.isValid(); block = block.next())
            bottom = std::max(bottom, layout->blockBoundingRect(block).bottom() + px(PaddingMm));
        return bottom;
    }

    // Whether `code` prints as bars on this label (else as its digits alone).
    bool drawsBars(const QString &code) const
    {
        const std::optional<barcode::Modules> modules = barcode::encode(code);
        if (!modules)
            return false;
        const int dotsWide = int(std::floor(innerWidth() / m_target.cssPxPerMm * m_target.dotsPerMm));
        return barcode::pixelsPerModule(*modules, dotsWide) >= minDots();
    }

    // The "!important" keeps labels off the print engine's fast receipt layout, which knows
    // neither fixed boxes nor page breaks; QTextDocument lays them out.
    QString document(const QString &body, bool embedFonts = true) const
    {
        // Labels sit on the stock left to right whatever the language; each text keeps its own
        // direction (a mirrored grid of nested tables would also lose a column).
        const QString lang = Translator::instance().locale().isEmpty() ? QStringLiteral("en") : Translator::instance().locale();
        return QStringLiteral("<!DOCTYPE html><html dir=\"ltr\" lang=\"%1\"><head><meta charset=\"utf-8\"><title>%2</title><style>%3"
                              "body{margin:0;font-size:1px;font-family:'Tajawal','Segoe UI',Tahoma,sans-serif;color:#000;background:#fff}"
                              "p{margin:0}table{border-collapse:collapse !important}</style></head><body dir=\"ltr\">%4</body></html>")
            .arg(lang, escapeHtml(t(QStringLiteral("Barcode Labels"))), embedFonts ? printfmt::printFontCss() : QString())
            .arg(body);
    }

private:
    double lineHeight(double pt, bool bold = false) const { return ptPx(pt) * (bold ? BoldLineBudget : LineBudget); }
    int minDots() const { return barcode::minDotsPerModule(m_target.dotsPerMm); }

    // The text cut to at most `lines` lines of `width`, with an ellipsis, and the lines it takes.
    std::pair<QString, int> fitLines(const QString &text, double pt, bool bold, double width, int lines) const
    {
        const std::optional<QFont> font = printFont(ptPx(pt), bold);
        const auto linesOf = [&](const QString &candidate) {
            return font ? measuredLines(candidate, *font, width * MeasuredWidthShare) : estimatedLines(candidate, ptPx(pt), width);
        };
        if (const int taken = linesOf(text); taken <= lines)
            return {text, std::max(1, taken)};
        // The longest start that fits with its ellipsis, found by halving.
        qsizetype fits = 1;
        qsizetype over = text.size();
        while (over - fits > 1) {
            const qsizetype mid = (fits + over) / 2;
            if (linesOf(cut(text, mid)) <= lines)
                fits = mid;
            else
                over = mid;
        }
        const QString kept = cut(text, fits);
        return {kept, std::clamp(linesOf(kept), 1, lines)};
    }

    static QString cut(const QString &text, qsizetype length) { return text.left(length).trimmed() + QStringLiteral("…"); }

    // The print face at that pixel size, when the font database holds it (the print engine
    // registers it at start); none otherwise, and the lines are estimated.
    static std::optional<QFont> printFont(double pixelSize, bool bold)
    {
        // Once there, the face stays registered; until then it is looked for again.
        static std::atomic<bool> registered = false;
        if (!registered) {
            if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || !QFontDatabase::families().contains(QStringLiteral("Tajawal")))
                return std::nullopt;
            registered = true;
        }
        QFont font(QStringLiteral("Tajawal"));
        font.setPixelSize(std::max(1, int(pixelSize)));
        font.setBold(bold);
        return font;
    }

    static int measuredLines(const QString &text, const QFont &font, double width)
    {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setUseDesignMetrics(true);
        layout.setTextOption(option);
        layout.beginLayout();
        int count = 0;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            ++count;
        }
        layout.endLayout();
        return count;
    }

    // Words wrapped greedily at a generous width a character.
    static int estimatedLines(const QString &text, double pixelSize, double width)
    {
        const double charWidth = pixelSize * 0.62;
        const int perLine = std::max(1, int(width / charWidth));
        int count = 1;
        int used = 0;
        for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            int length = int(word.size());
            const int needed = used == 0 ? length : used + 1 + length;
            if (needed <= perLine) {
                used = needed;
                continue;
            }
            if (used > 0)
                ++count;
            // A word longer than a line breaks anywhere.
            while (length > perLine) {
                ++count;
                length -= perLine;
            }
            used = length;
        }
        return count;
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
            // Each label is a page box of its sticker's height with its overflow hidden: the
            // renderer prints one a page, cut to its page, so a label can never spill onto the next.
            const bool last = i + 1 == sources.size();
            body += QStringLiteral("<div class=\"page\" style=\"height:%1mm;overflow:hidden%2\">%3</div>")
                        .arg(builder.preset().heightMm)
                        .arg(last ? QString() : QStringLiteral(";page-break-after:always"))
                        .arg(*found);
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

bool LabelDocument::drawsBars(const QString &code, const QJsonObject &options, const Target &target)
{
    return LabelBuilder(options, target).drawsBars(code);
}

QStringList LabelDocument::codesWithoutBars(const QList<LabelRow> &rows, const QJsonObject &options, const Target &target)
{
    const LabelBuilder builder(options, target);
    QStringList codes;
    for (const LabelRow &row : rows) {
        if (!row.barcode.isEmpty() && !codes.contains(row.barcode) && !builder.drawsBars(row.barcode))
            codes.append(row.barcode);
    }
    return codes;
}

QString LabelDocument::withoutBarsNote(const QList<LabelRow> &rows, const QJsonObject &options)
{
    const QStringList codes = codesWithoutBars(rows, options);
    if (codes.isEmpty())
        return {};
    QStringList isolated;
    for (const QString &code : codes)
        isolated.append(QChar(0x2066) + code + QChar(0x2069));
    return t(QStringLiteral("Printed as digits only, without bars")) + QStringLiteral(": ")
           + isolated.join(Translator::instance().isRtl() ? QStringLiteral("، ") : QStringLiteral(", "));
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
