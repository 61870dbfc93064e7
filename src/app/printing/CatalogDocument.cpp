/*
 * Builds a product catalogue as one HTML string, for paper or for the screen. A Builder reads the
 * request and writes the head, then hands over to columnPages(), which lets CatalogColumns place
 * the entries, or to gridPages(), which stacks rows of cards and breaks the pages itself. Both
 * need heights first: these come from the request's measure function, which lays out fragments one
 * by one, or from millimetre estimates where it gives nothing. Measuring and output must share the
 * same styles, margins and widths, or the breaks would not fall where they were computed.
 */
#include "app/printing/CatalogDocument.h"

#include "app/core/Clock.h"
#include "app/i18n/Translator.h"
#include "app/printing/CatalogColumns.h"
#include "app/printing/PrintFormat.h"
#include "app/rules/CatalogDesign.h"
#include "app/shell/SettingStore.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentMap>

#include <vector>

using printfmt::escapeHtml;

namespace {

// CSS counts 96 pixels to an inch of 25.4 mm, so 10 mm is about 37.8 px.
constexpr double PxPerMm = 96.0 / 25.4;

double px(double mm)
{
    return mm * PxPerMm;
}

// The estimates of the two column designs, in millimetres, used when measuring fails.
struct ColumnEstimates
{
    // `margin`, `gap` and `gapAfter` shape the real layout, and `extra` is added to a measured
    // heading too, so changing them moves measured pages as well. The other figures only feed the
    // estimates.
    double margin, gap, headAllowance, row, description, code, gapAfter, heading, extra, hint;
};

// Any id but "bold_board" gets the first set. estimateHead() relies on this for the card grids,
// which end up with a head allowance of 0.
const ColumnEstimates &columnEstimates(const QString &designId)
{
    static const ColumnEstimates list{10, 7, 0, 3.8, 6.8, 3.1, 1.8, 7.2, 4, 6.1};
    static const ColumnEstimates board{9, 6, 8, 5.8, 0, 2.8, 0.6, 7.6, 3.5, 6.4};
    return designId == QLatin1String("bold_board") ? board : list;
}

// The gutter between columns or cards, in millimetres; cardRow() also leaves it free below each
// row.
double gapMm(const CatalogDesign &design)
{
    if (design.isColumnLayout())
        return columnEstimates(design.id).gap;
    return design.id == QLatin1String("photo_showcase") ? 5.0 : 3.5;
}

// The image's size fitted inside `box` (never enlarged past it); empty when unreadable.
QSize fittedImage(const QString &dataUrl, const QSizeF &box)
{
    if (!printfmt::isPrintableLogo(dataUrl))
        return {};
    const qsizetype comma = dataUrl.indexOf(QLatin1Char(','));
    QByteArray bytes = QByteArray::fromBase64(dataUrl.mid(comma + 1).toLatin1());
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // The reader opens the buffer itself, and for common formats the size comes from the image
    // header, without decoding the picture.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    // A 400 x 200 picture in a box of 158.7 x 52.9 comes out as 105 x 52. One smaller than the box
    // is scaled up until it touches it.
    const QSizeF fitted = QSizeF(size).scaled(box, Qt::KeepAspectRatio);
    // The floor of 1 keeps a very flat picture from vanishing: 1000 x 1 in that same box would be
    // cut down to a height of 0.
    return QSize(qMax(1, int(fitted.width())), qMax(1, int(fitted.height())));
}

// A light grey image standing where a product has no photo.
const QString &placeholderImage()
{
    // Encoded once, on first use, and then shared by the cards that need it.
    static const QString url = [] {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(QColor(0xee, 0xee, 0xee));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
    }();
    return url;
}

// Serves one build() call and keeps references to the request, its context and its design, so the
// request must outlive it. The product pointers that the page methods collect rest on the same
// rule.
class Builder
{
public:
    explicit Builder(const CatalogDocument::Request &request)
        : m_request(request), m_context(request.context), m_design(findCatalogDesign(request.designId))
    {
    }

    QString build() const
    {
        // One string from the doctype to the end: a whole shop's pages are tens of megabytes,
        // and each copy of them (pages into a body, the body into the document) would be
        // held beside the one it copies.
        QString body = documentStart(CatalogDocument::title(m_context));
        body += head();
        // Groups can be present and yet hold no products. The head is printed in that case too,
        // with a notice below it instead of pages.
        bool any = false;
        for (const CatalogGroup &group : m_request.groups)
            any = any || !group.products.isEmpty();
        if (!any)
            body += QStringLiteral("<p class=\"empty\" align=\"center\">%1</p>")
                        .arg(escapeHtml(t(QStringLiteral("No products match the current filters"))));
        else if (m_design.isColumnLayout())
            columnPages(body);
        else
            gridPages(body);
        body += documentEnd();
        return body;
    }

private:
    // --- the frame ------------------------------------------------------------------------
    double margin() const { return CatalogDocument::marginMm(m_design.id); }
    double contentWidthPx() const { return px(CatalogDocument::PageWidthMm - 2 * margin()); }
    double pageHeightPx() const { return px(CatalogDocument::PageHeightMm - 2 * margin()); }
    // Takes off both margins and the two gutters before dividing: with a margin of 10 and a gap of
    // 7, 34 mm go before the rest is split in three.
    double columnWidthPx() const { return px((CatalogDocument::PageWidthMm - 2 * margin() - 2 * gapMm(m_design)) / 3); }
    QString dir() const { return m_context.rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"); }
    // Codes and amounts keep their own order inside right-to-left lines.
    QString isolate(const QString &text) const { return m_context.rtl ? QChar(0x2066) + text + QChar(0x2069) : text; }
    // The align attribute is given physical sides, so the reading direction is turned into left or
    // right here.
    QString endSide() const { return m_context.rtl ? QStringLiteral("left") : QStringLiteral("right"); }
    QString startSide() const { return m_context.rtl ? QStringLiteral("right") : QStringLiteral("left"); }

    // The "!important" keeps the catalogue off the print engine's fast receipt layout: its
    // columns, page breaks and measured heights are QTextDocument's.
    // `faces`: with the embedded print font, which only a browser needs (the print engine has
    // the font and leaves the faces out), so the fragments measured one by one go without.
    QString css(bool faces = true) const
    {
        QString style = faces ? printfmt::printFontCss() : QString();
        // measure() lays fragments out with these same rules, so a changed font size, margin or
        // border also changes where the pages break.
        style += QStringLiteral(
            "body{font-family:'Tajawal','Segoe UI',Tahoma,sans-serif;color:#111;background:#fff;font-size:9pt;margin:0}"
            "p{margin:0}table{border-collapse:collapse !important}"
            ".store{font-size:16pt;font-weight:bold}.contact{color:#555;font-size:8.5pt}.title{font-size:10pt;color:#333}"
            ".empty{color:#666;font-size:11pt;margin-top:12mm}"
            ".name{font-weight:bold}.desc{color:#555;font-size:7.5pt}.code{color:#666;font-size:7pt}"
            ".old{color:#999;text-decoration:line-through;font-weight:normal}.price{font-weight:bold}"
            ".brand{color:#666;font-size:6.5pt;letter-spacing:1px;text-transform:uppercase}");
        if (m_design.id == QLatin1String("image_grid"))
            style += QStringLiteral(".cat{font-size:10.5pt;font-weight:bold;border-bottom:1px solid #333}");
        else if (m_design.id == QLatin1String("photo_showcase"))
            style += QStringLiteral(".cat{font-size:11pt;font-weight:300;letter-spacing:2px;text-transform:uppercase;border-bottom:1px solid #999}");
        else if (m_design.id == QLatin1String("column_list"))
            style += QStringLiteral(".cat{font-size:9.5pt;font-weight:bold;text-transform:uppercase;border-bottom:1px solid #111}"
                                    ".hint{font-size:7.5pt;color:#888;font-style:italic;text-transform:uppercase;border-bottom:1px dotted #999}"
                                    ".leader{border-bottom:1px dotted #999}");
        else
            style += QStringLiteral(".cat{font-size:9pt;font-weight:bold;text-transform:uppercase;color:#fff;background-color:#111}"
                                    ".hint{font-size:7.5pt;color:#111;text-transform:uppercase;border:1px dashed #111}"
                                    ".entry{border-bottom:1px dashed #999}");
        return style;
    }

    // Wraps a single fragment as a complete document, the form in which measure() hands it to the
    // request's measure function.
    QString document(const QString &title, const QString &body, bool faces = true) const
    {
        return documentStart(title, faces) + body + documentEnd();
    }

    // The document up to and with the body's tag.
    QString documentStart(const QString &title, bool faces = true) const
    {
        // All values go in with one arg() call, which does not search text it has just inserted,
        // so a title containing "%4" stays as typed.
        return QStringLiteral("<!DOCTYPE html><html dir=\"%1\" lang=\"%2\"><head><meta charset=\"utf-8\"><title>%3</title>"
                              "<style>%4</style></head><body dir=\"%1\">")
            .arg(dir(), escapeHtml(m_context.lang), escapeHtml(title), css(faces));
    }

    static QString documentEnd() { return QStringLiteral("</body></html>"); }

    // A part is left out when its option is off or its text is blank, but the title line is always
    // written. The page methods call this again to learn how much room the first page loses, so it
    // must give the same result on each call.
    QString head() const
    {
        const bool board = m_design.id == QLatin1String("bold_board");
        QString html;
        if (m_context.isOn("show_logo") && printfmt::isPrintableLogo(m_context.logo)) {
            // The logo gets a box of 42 x 14 mm. One whose size cannot be read is dropped without
            // leaving a gap.
            const QSize size = fittedImage(m_context.logo, QSizeF(px(42), px(14)));
            if (!size.isEmpty())
                html += QStringLiteral("<p align=\"center\"><img src=\"%1\" width=\"%2\" height=\"%3\"></p>")
                            .arg(m_context.logo)
                            .arg(size.width())
                            .arg(size.height());
        }
        if (m_context.isOn("show_store_name") && !m_context.storeName.trimmed().isEmpty())
            html += QStringLiteral("<p class=\"store\" align=\"center\">%1</p>").arg(escapeHtml(m_context.storeName));
        if (m_context.isOn("show_contact")) {
            QStringList parts;
            for (const QString &part : {m_context.address, m_context.phone, m_context.mobile})
                if (!part.trimmed().isEmpty())
                    parts.append(escapeHtml(part.trimmed()));
            if (!parts.isEmpty())
                html += QStringLiteral("<p class=\"contact\" align=\"center\">%1</p>").arg(parts.join(QStringLiteral(" • ")));
        }
        QStringList title{escapeHtml(m_context.heading)};
        if (m_context.isOn("show_date") && !m_context.printedAt.isEmpty())
            title.append(isolate(escapeHtml(m_context.printedAt)));
        html += QStringLiteral("<p class=\"title\" align=\"center\">%1</p>").arg(title.join(QStringLiteral(" • ")));
        if (board)
            return QStringLiteral("<table width=\"100%\" cellpadding=\"6\" bgcolor=\"#111111\" style=\"color:#ffffff;margin-bottom:4mm\">"
                                  "<tr><td style=\"color:#ffffff\">%1</td></tr></table>")
                .arg(html);
        return QStringLiteral("<table width=\"100%\" cellpadding=\"0\" style=\"margin-bottom:4mm\"><tr><td>%1</td></tr></table>").arg(html);
    }

    // --- entry parts ----------------------------------------------------------------------
    QString code(const CatalogProduct &product) const
    {
        if (!m_context.isOn("show_code"))
            return {};
        // The SKU wins over the barcode, and a blank or disallowed SKU falls through to it. The
        // text is returned unescaped, so whoever prints it has to escape it; estimateEntry() only
        // asks whether it is empty.
        if (m_context.allowSku && !product.sku.trimmed().isEmpty())
            return product.sku.trimmed();
        if (m_context.allowBarcode && !product.barcode.trimmed().isEmpty())
            return product.barcode.trimmed();
        return {};
    }

    // The result is already escaped and, in right-to-left documents, isolated, so it goes into the
    // HTML as it is.
    QString money(double amount) const { return isolate(escapeHtml(printfmt::formatAmount(amount, m_context.currency, m_context.digits))); }

    QString price(const CatalogProduct &product) const
    {
        if (!m_context.isOn("show_price"))
            return {};
        const QString full = money(product.salePrice);
        if (m_context.isOn("show_offer") && product.offer.applicable()) {
            // The old price is struck out only for a saving of more than 0.005: 100 offered at 80
            // shows both amounts, while 10 offered at 9.996 shows 10 alone.
            const double offered = offers::offerUnitPrice(product.salePrice, product.offer);
            if (offered < product.salePrice - 0.005)
                return QStringLiteral("<span class=\"old\">%1</span> <span class=\"price\">%2</span>").arg(full, money(offered));
        }
        return QStringLiteral("<span class=\"price\">%1</span>").arg(full);
    }

    bool showsDescription(const CatalogProduct &product) const
    {
        return m_context.isOn("show_description") && !product.description.trimmed().isEmpty();
    }

    // `name` is plain text: it is put into the translated hint first, and the finished line is
    // escaped once.
    QString heading(const QString &name, bool hint) const
    {
        const QString text = hint ? t(QStringLiteral("{name} (continued)"), {{QStringLiteral("name"), name}}) : name;
        const QString cls = hint ? QStringLiteral("hint") : QStringLiteral("cat");
        return QStringLiteral("<table width=\"100%\" cellpadding=\"3\" style=\"margin-top:2mm;margin-bottom:1.5mm\"><tr>"
                              "<td class=\"%1\">%2</td></tr></table>")
            .arg(cls, escapeHtml(text));
    }

    // --- the two column designs -----------------------------------------------------------
    QString columnEntry(const CatalogProduct &product) const
    {
        const bool board = m_design.id == QLatin1String("bold_board");
        const QString codeText = code(product);
        const QString priceText = price(product);
        QString start = QStringLiteral("<span class=\"name\">%1</span>").arg(escapeHtml(product.name));
        // The board design keeps the code on the name's line and prints no description; the list
        // design puts both in paragraphs of their own below.
        if (board && !codeText.isEmpty())
            start += QStringLiteral(" <span class=\"code\">%1</span>").arg(isolate(escapeHtml(codeText)));
        // The price cell is written even when prices are off, just empty, and `nowrap` holds an
        // amount on one line beside a long name.
        QString html = QStringLiteral("<table width=\"100%\" cellpadding=\"1\" class=\"%1\"><tr><td align=\"%2\">%3</td>"
                                      "<td align=\"%4\" nowrap>%5</td></tr></table>")
                           .arg(board ? QStringLiteral("entry") : QStringLiteral("row"), startSide(), start, endSide(), priceText);
        if (!board && showsDescription(product))
            html += QStringLiteral("<p class=\"desc\">%1</p>").arg(escapeHtml(product.description.trimmed()));
        if (!board && !codeText.isEmpty())
            html += QStringLiteral("<p class=\"code\">%1</p>").arg(isolate(escapeHtml(codeText)));
        // The entry's HTML goes in last: a further arg() call after it would take a "%1" typed
        // into a product name for a placeholder.
        return QStringLiteral("<div style=\"margin-bottom:%1mm\">%2</div>").arg(columnEstimates(m_design.id).gapAfter).arg(html);
    }

    // Adds up the parts that columnEntry() writes: for column_list with description and code, 3.8
    // + 1.8 + 6.8 + 3.1 = 15.5 mm, about 58.6 px. The board's description figure is 0 because it
    // prints none. A part added to the entry needs its share here too.
    double estimateEntry(const CatalogProduct &product) const
    {
        const ColumnEstimates &e = columnEstimates(m_design.id);
        double mm = e.row + e.gapAfter;
        if (showsDescription(product))
            mm += e.description;
        if (!code(product).isEmpty())
            mm += e.code;
        return px(mm);
    }

    // With logo, store name and contact line this is 5 + 4.5 + 16 + 7 + 4 = 36.5 mm, about 138 px,
    // and 8 mm more for bold_board. gridPages() falls back on it as well.
    double estimateHead() const
    {
        const ColumnEstimates &e = columnEstimates(m_design.id);
        double mm = 5 + e.headAllowance + 4.5;
        if (m_context.isOn("show_logo") && printfmt::isPrintableLogo(m_context.logo))
            mm += 16;
        if (m_context.isOn("show_store_name") && !m_context.storeName.trimmed().isEmpty())
            mm += 7;
        if (m_context.isOn("show_contact"))
            mm += 4;
        return px(mm);
    }

    // A result of 0 means "not known", and callers then turn to their estimates. `widthPx` has to
    // be the width the fragment gets on the page, since text wraps by it.
    double measure(const QString &fragment, double widthPx) const
    {
        if (!m_request.measure)
            return 0;
        return m_request.measure(document({}, fragment, false), widthPx);
    }

    // The heights of many fragments, measured on every core: a catalogue of the whole shop
    // is a hundred thousand layouts.
    template<typename Items, typename Html>
    std::vector<double> measureEach(const Items &items, Html html, double widthPx) const
    {
        // The heights start at 0, so without a measure function each item reads as not known.
        std::vector<double> heights(std::size_t(items.size()), 0.0);
        if (!m_request.measure)
            return heights;
        // Each call receives a reference to one element and finds the matching item from that
        // element's offset in the vector, so the vector must not be resized meanwhile. `html` and
        // the request's measure function run on several threads at once and must allow for that.
        // The call returns only when all heights are written, which keeps the captured references
        // valid.
        QtConcurrent::blockingMap(heights, [&](double &height) {
            height = measure(html(items.at(qsizetype(&height - heights.data()))), widthPx);
        });
        return heights;
    }

    // Appends the pages to `html`.
    void columnPages(QString &html) const
    {
        struct Flat
        {
            QString category;
            const CatalogProduct *product;
            QString html;
        };
        // One list across all groups, since a column runs on from one category into the next.
        // `entries` must match it index by index: the items that paginate() returns refer to
        // entries by number.
        QList<Flat> flat;
        for (const CatalogGroup &group : m_request.groups)
            for (const CatalogProduct &product : group.products)
                flat.append({group.name, &product, columnEntry(product)});

        const ColumnEstimates &e = columnEstimates(m_design.id);
        // Starts from the estimates: for column_list a heading costs 7.2 mm at the top of a column
        // and 11.2 mm below other entries.
        CatalogColumns::Metrics metrics{px(e.heading), px(e.heading + e.extra), px(e.hint)};
        QList<CatalogColumns::Entry> entries;
        double headHeight = estimateHead();
        bool measured = false;
        if (m_request.measure) {
            const double column = columnWidthPx();
            // One short sample gives the height used for all headings, and a second one that for
            // all hints. If either comes back as 0, the entries are not measured at all, which
            // spares a long run whose result would be thrown away.
            const double top = measure(heading(QStringLiteral("Ag"), false), column);
            const double hint = measure(heading(QStringLiteral("Ag"), true), column);
            measured = top > 0 && hint > 0;
            const std::vector<double> heights =
                measured ? measureEach(flat, [](const Flat &item) { return item.html; }, column) : std::vector<double>(flat.size(), 0.0);
            for (qsizetype i = 0; i < flat.size(); ++i) {
                // All or nothing: a single entry without a height discards the whole set, so
                // measured and estimated entries are not mixed in one layout.
                measured = measured && heights.at(std::size_t(i)) > 0;
                entries.append({flat.at(i).category, heights.at(std::size_t(i))});
            }
            const double headMeasured = measure(head(), contentWidthPx());
            measured = measured && headMeasured > 0;
            if (measured) {
                // A heading below other entries is charged the measured height plus `extra`, 4 mm
                // for the list and 3.5 mm for the board.
                metrics = {top, top + px(e.extra), hint};
                headHeight = headMeasured;
            } else {
                qWarning("catalog measurement failed, falling back to estimates");
                headHeight = estimateHead();
            }
        }
        if (!measured) {
            // The measuring branch may already have added entries; without clearing them the
            // indexes would no longer match `flat`.
            entries.clear();
            for (const Flat &item : flat)
                entries.append({item.category, estimateEntry(*item.product)});
        }

        // Only the first page has the head above its columns, so only its room is reduced.
        const QList<CatalogColumns::Page> pages =
            CatalogColumns::paginate(entries, metrics, pageHeightPx() - headHeight, pageHeightPx());
        const double gap = px(gapMm(m_design));
        const double width = columnWidthPx();
        for (qsizetype p = 0; p < pages.size(); ++p) {
            const bool last = p + 1 == pages.size();
            // On paper a forced break ends each page but the last, where it would call for one
            // more, empty sheet. On screen there are no sheets, and a dashed line separates the
            // pages instead.
            const QString breakAfter = last || m_request.screen ? QString() : QStringLiteral(" style=\"page-break-after:always\"");
            html += QStringLiteral("<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\"%1><tr>").arg(breakAfter);
            for (int c = 0; c < 3; ++c) {
                if (c)
                    html += QStringLiteral("<td width=\"%1\"></td>").arg(int(gap));
                html += QStringLiteral("<td width=\"%1\" valign=\"top\">").arg(int(width));
                for (const CatalogColumns::Item &item : pages.at(p).at(c)) {
                    // A reference, not a copy, because the entry's text is cleared below. The
                    // category is kept, as a later column may still need it for a hint.
                    Flat &entry = flat[item.entry];
                    if (item.kind == CatalogColumns::Item::Product) {
                        // Each entry is placed once: its text is let go, so that the whole
                        // shop's entries and its document are not held twice over.
                        html += entry.html;
                        entry.html = QString();
                    } else {
                        html += heading(entry.category, item.kind == CatalogColumns::Item::Hint);
                    }
                }
                html += QStringLiteral("</td>");
            }
            html += QStringLiteral("</tr></table>");
            if (!last && m_request.screen)
                html += pageSeparator();
        }
    }

    static QString pageSeparator()
    {
        return QStringLiteral("<p style=\"margin-top:4mm;margin-bottom:4mm;border-bottom:1px dashed #999\">&nbsp;</p>");
    }

    // --- the two card grids ---------------------------------------------------------------
    QString card(const CatalogProduct &product, double widthPx) const
    {
        const bool showcase = m_design.id == QLatin1String("photo_showcase");
        QString html;
        if (m_context.isOn("show_image")) {
            const double photoHeight = px(showcase ? 62 : 24);
            // The 8 px leave room for the 4 px of padding that cardRow() puts on each side of a
            // card. An image that cannot be read gives an empty size and so leads to the
            // placeholder.
            QSize size = fittedImage(product.image, QSizeF(widthPx - 8, photoHeight));
            const QString src = size.isEmpty() ? placeholderImage() : product.image;
            // The placeholder is stretched over the whole photo box, so a card without a photo
            // still takes the full photo height.
            if (size.isEmpty())
                size = QSize(int(widthPx - 8), int(photoHeight));
            html += QStringLiteral("<p align=\"center\"><img src=\"%1\" width=\"%2\" height=\"%3\"></p>")
                        .arg(src)
                        .arg(size.width())
                        .arg(size.height());
        }
        if (showcase && m_context.isOn("show_brand") && !product.brandName.trimmed().isEmpty())
            html += QStringLiteral("<p class=\"brand\">%1</p>").arg(escapeHtml(product.brandName.trimmed()));
        html += QStringLiteral("<p class=\"name\">%1</p>").arg(escapeHtml(product.name));
        if (showsDescription(product)) {
            // Two lines at most on a card.
            QString description = product.description.trimmed();
            // 90 characters pass whole, while 91 are cut to 88 and an ellipsis.
            if (description.size() > 90)
                description = description.left(88) + QStringLiteral("…");
            html += QStringLiteral("<p class=\"desc\">%1</p>").arg(escapeHtml(description));
        }
        const QString codeText = code(product);
        if (!codeText.isEmpty())
            html += QStringLiteral("<p class=\"code\">%1</p>").arg(isolate(escapeHtml(codeText)));
        const QString priceText = price(product);
        if (!priceText.isEmpty())
            html += QStringLiteral("<p style=\"margin-top:1mm\">%1</p>").arg(priceText);
        return html;
    }

    // Takes at most as many products as the design has columns; further ones would not be printed.
    // A shorter last row is filled up with empty cells without a border, so its cards stay as wide
    // as those above.
    QString cardRow(const QList<const CatalogProduct *> &products) const
    {
        const int columns = m_design.columns;
        const double gap = px(gapMm(m_design));
        // The gutters come off before dividing: 700 px of content with 4 columns and gaps of 20 px
        // gives cards of (700 - 60) / 4 = 160 px.
        const double width = (contentWidthPx() - gap * (columns - 1)) / columns;
        QString html = QStringLiteral("<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" style=\"margin-bottom:%1mm\"><tr>")
                           .arg(gapMm(m_design));
        for (int c = 0; c < columns; ++c) {
            if (c)
                html += QStringLiteral("<td width=\"%1\"></td>").arg(int(gap));
            html += QStringLiteral("<td width=\"%1\" valign=\"top\"").arg(int(width));
            if (c < products.size())
                html += QStringLiteral(" style=\"border:1px solid #e5e7eb;padding:4px\">%1").arg(card(*products.at(c), width));
            else
                html += QStringLiteral(">");
            html += QStringLiteral("</td>");
        }
        return html + QStringLiteral("</tr></table>");
    }

    // Appends the pages to `html`.
    void gridPages(QString &html) const
    {
        // The smallest piece that stays whole when pages are broken: one heading or one row of
        // cards.
        struct Block
        {
            QString html;
            bool heading;
            double height;
        };
        QList<Block> blocks;
        const double content = contentWidthPx();
        const int columns = m_design.columns;
        for (const CatalogGroup &group : m_request.groups) {
            if (group.products.isEmpty())
                continue;
            // A group without a name adds only its rows. Unlike in the column designs, a heading
            // is written once and not repeated when the group runs on to another page.
            if (!group.name.isEmpty())
                blocks.append({heading(group.name, false), true, 0});
            // Seven products in rows of three give rows of 3, 3 and 1. The column count must be at
            // least 1, since it is also the step of this loop.
            for (qsizetype i = 0; i < group.products.size(); i += columns) {
                QList<const CatalogProduct *> row;
                for (qsizetype j = i; j < qMin(group.products.size(), i + columns); ++j)
                    row.append(&group.products.at(j));
                blocks.append({cardRow(row), false, 0});
            }
        }
        // Heights: measured when a measure is given, else a card row's estimate.
        const double photo = m_context.isOn("show_image") ? px(m_design.id == QLatin1String("photo_showcase") ? 62 : 24) : 0;
        const std::vector<double> heights = measureEach(blocks, [](const Block &block) { return block.html; }, content);
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            Block &block = blocks[i];
            const double measured = heights.at(std::size_t(i));
            // The fallback works block by block here, not for the whole catalogue as in
            // columnPages(): 10 mm for a heading, and for a row the photo height plus 22 mm for
            // the text.
            block.height = measured > 0 ? measured : (block.heading ? px(10) : photo + px(22));
        }
        double headHeight = measure(head(), content);
        if (headHeight <= 0)
            headHeight = estimateHead();

        // Two percent of the room is left free. The head counts against the first page alone, and
        // `room` is set to a full page after the first break.
        double room = (pageHeightPx() - headHeight) * 0.98;
        double used = 0;
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            const Block &block = blocks.at(i);
            // A heading stands with the row that follows it.
            const double needed = block.heading && i + 1 < blocks.size() ? block.height + blocks.at(i + 1).height : block.height;
            // With 1000 of room and 900 used, a heading of 40 followed by a row of 200 needs 240,
            // so the break comes before the heading. The test for `used > 0` lets a block taller
            // than the page be placed where it is, instead of leaving an empty page in front of
            // it.
            if (used > 0 && used + needed > room) {
                html += m_request.screen ? pageSeparator() : QStringLiteral("<div style=\"page-break-before:always\"></div>");
                room = pageHeightPx() * 0.98;
                used = 0;
            }
            html += block.html;
            // Only the block's own height is added; the row that a heading looked ahead to is
            // counted when its own turn comes.
            used += block.height;
        }
    }

    const CatalogDocument::Request &m_request;
    const CatalogPrintContext &m_context;
    const CatalogDesign &m_design;
};

} // namespace

// Gathers the store details, options and language once, so that Builder works from this copy and
// does not go back to the settings while it writes.
CatalogPrintContext CatalogPrintContext::fromSettings(const SettingStore &settings)
{
    CatalogPrintContext context;
    context.options = settings.catalogOptions();
    context.heading = t(QStringLiteral("Product Catalog"));
    context.printedAt = Clock::current().now().toString(QStringLiteral("yyyy-MM-dd"));
    context.currency = settings.currency();
    context.digits = settings.roundingDigits();
    context.storeName = settings.storeName();
    context.logo = settings.logo();
    context.address = settings.address();
    context.phone = settings.phone();
    context.mobile = settings.mobile();
    context.allowSku = settings.allowSku();
    context.allowBarcode = settings.allowBarcode();
    context.rtl = Translator::instance().isRtl();
    // The language ends up in the document's lang attribute, so an empty locale is replaced by
    // "en".
    context.lang = Translator::instance().locale().isEmpty() ? QStringLiteral("en") : Translator::instance().locale();
    return context;
}

// An option missing from the set reads as off, so a part appears only when its option is present
// and true.
bool CatalogPrintContext::isOn(const char *option) const
{
    return options.value(QLatin1String(option)).toBool();
}

QString CatalogDocument::build(const Request &request)
{
    return Builder(request).build();
}

// Gives, for example, "My Shop - Product Catalog". A missing part takes its dash with it, and
// without both the title is empty. The text is plain; documentStart() escapes it.
QString CatalogDocument::title(const CatalogPrintContext &context)
{
    QStringList parts;
    if (!context.storeName.trimmed().isEmpty())
        parts.append(context.storeName.trimmed());
    if (!context.heading.isEmpty())
        parts.append(context.heading);
    return parts.join(QStringLiteral(" - "));
}

// Builder takes this margin off both sides of the page to find the room it may fill, so the sheet
// the document is printed on needs the same margin for the breaks to fit.
double CatalogDocument::marginMm(const QString &designId)
{
    const CatalogDesign &design = findCatalogDesign(designId);
    if (design.isColumnLayout())
        return columnEstimates(design.id).margin;
    return design.id == QLatin1String("photo_showcase") ? 10.0 : 9.0;
}
