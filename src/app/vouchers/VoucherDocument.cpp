/*
 * Builds the printable page of one voucher as a single HTML string, from the shop's head through
 * the amount, the details and the settled documents to the signatures. Sides follow the page
 * direction and are written both as CSS and as HTML attributes. Text that needs its own direction
 * is isolated first and escaped last, as it enters the markup. stampImage() draws the cancellation
 * stamp, stampDataUrl() encodes and caches it, and build() asks for it when the voucher is
 * cancelled.
 */
#include "app/vouchers/VoucherDocument.h"

#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/data/VoucherStatus.h"
#include "app/i18n/Translator.h"
#include "app/printing/DocumentFrame.h"
#include "app/printing/PrintFormat.h"
#include "app/vouchers/AmountInWords.h"
#include "app/vouchers/VoucherLabels.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QPen>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

using printfmt::escapeHtml;

// Takes the contact's name, then the business name, then a dash, so the party row is not left
// blank. Names of spaces alone count as missing.
QString partyName(const SqlRow &voucher)
{
    const QString name = voucher.text("contact_name").trimmed();
    if (!name.isEmpty())
        return name;
    const QString business = voucher.text("contact_business_name").trimmed();
    return business.isEmpty() ? QStringLiteral("-") : business;
}

// The page's style rules. %1 is the font list, %2 the end side and %3 the start side, so one text
// serves both directions. In "100%}" no digit follows the percent sign, and arg() leaves it as it
// is.
QString css(bool rtl)
{
    const QString fonts = rtl ? QStringLiteral("'Tajawal', Tahoma, Arial, sans-serif") : QStringLiteral("Tahoma, Arial, sans-serif");
    const QString end = rtl ? QStringLiteral("left") : QStringLiteral("right");
    const QString start = rtl ? QStringLiteral("right") : QStringLiteral("left");
    QString rules = QStringLiteral(
                        "@page{size:A4;margin:14mm}"
                        "html,body{margin:0;padding:0;background:#fff;color:#111;"
                        "-webkit-print-color-adjust:exact;print-color-adjust:exact}"
                        "body{font-family:%1;font-size:13px}"
                        ".voucher{max-width:720px;margin:0 auto}"
                        ".center{text-align:center}"
                        ".store{font-size:20px;font-weight:bold}"
                        ".title{font-size:22px;font-weight:bold}"
                        ".meta{text-align:%2}"
                        "hr.rule{border:0;border-top:2px solid #111;height:0;margin:10px 0}"
                        "table{border-collapse:collapse}"
                        "td,th{vertical-align:top}"
                        ".wide{width:100%}"
                        ".amount{border:2px solid #111;text-align:center}"
                        ".amount td{padding:6px 18px;text-align:center}"
                        ".figure{font-size:20px;font-weight:bold;white-space:nowrap}"
                        ".rows td{padding:6px 4px;border-bottom:1px solid #ddd;text-align:%3}"
                        ".label{font-weight:bold;white-space:nowrap;width:150px}"
                        ".docs th{background:#f1f1f1;border:1px solid #ccc;padding:6px;text-align:%3}"
                        ".docs td{border:1px solid #e5e5e5;padding:6px;text-align:%3}"
                        ".num{text-align:%2;white-space:nowrap}"
                        ".cancelled{color:#b91c1c;font-weight:bold;font-size:15px}"
                        ".sign td{padding-top:48px;text-align:center}"
                        ".foot{color:#555;font-size:11px;text-align:center}")
                        .arg(fonts, end, start);
    // The embedded font rules go in front for right-to-left pages, whose font list starts with
    // Tajawal.
    return rtl ? printfmt::printFontCss() + rules : rules;
}

} // namespace

// Draws the text in a rounded frame, turned about its centre, on a transparent image just large
// enough for the turned frame. The size follows the text, so a longer translation gives a wider
// stamp.
QImage VoucherDocument::stampImage(const QString &text)
{
    // The initializer of a static runs once per process, so the font is registered a single time
    // however many stamps are drawn. A font that fails to load leaves the name empty, and a
    // generic family is used instead.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Tajawal_700Bold.ttf"));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QString() : families.first();
    }();
    QFont font(family.isEmpty() ? QStringLiteral("Sans Serif") : family);
    font.setPixelSize(72);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text);
    // Leaves 40 pixels on the left and right of the text and 20 above and below it for the frame.
    const QRectF box(0, 0, textWidth + 80, metrics.height() + 40);
    // The turned box's bounding size, so no corner is cut off.
    const double angle = -18.0 * std::numbers::pi / 180.0;
    // A turned box is w*cos + h*sin wide and w*sin + h*cos high. A box of 400 x 150 needs 380.4 +
    // 46.4, rounded up to 427, and 435 with the margin of 8; its height comes to 267 + 8 = 275.
    const int width = int(std::ceil(std::fabs(box.width() * std::cos(angle)) + std::fabs(box.height() * std::sin(angle)))) + 8;
    const int height = int(std::ceil(std::fabs(box.width() * std::sin(angle)) + std::fabs(box.height() * std::cos(angle)))) + 8;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The order matters: the origin moves to the image centre, the axes turn there, and the last
    // shift puts the box's middle on the origin. Turning first would swing the box around the
    // image's corner.
    painter.translate(width / 2.0, height / 2.0);
    painter.rotate(-18.0);
    painter.translate(-box.width() / 2.0, -box.height() / 2.0);
    const QColor red(220, 38, 38, 110);
    painter.setPen(QPen(red, 8));
    painter.setBrush(Qt::NoBrush);
    // Half of the 8 pixel pen falls outside the path, so an inset of 4 keeps the frame's outer
    // edge within the box.
    painter.drawRoundedRect(box.adjusted(4, 4, -4, -4), 18, 18);
    painter.setFont(font);
    painter.setPen(red);
    painter.drawText(box, Qt::AlignCenter, text);
    // Painting ends before the image is handed out, so no active painter still holds it.
    painter.end();
    return image;
}

// Returns the stamp for a text from a cache that lasts as long as the process. The text is the
// key, so each translation of the word has its own entry. The lock is held while drawing as well,
// so two threads asking for the same new text do not both draw it.
QString VoucherDocument::stampDataUrl(const QString &text)
{
    static QMutex mutex;
    static QHash<QString, QString> cache;
    const QMutexLocker lock(&mutex);
    if (const auto found = cache.constFind(text); found != cache.constEnd())
        return *found;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // save() needs an open, writable device; the buffer writes straight into `bytes`.
    buffer.open(QIODevice::WriteOnly);
    stampImage(text).save(&buffer, "PNG");
    const QString url = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
    cache.insert(text, url);
    return url;
}

// Appends the page's sections in reading order to one string and wraps it in the document at the
// end. It reads the language and direction once at the top, so the words, sides and style rules
// agree throughout the page.
QString VoucherDocument::build(const Input &input)
{
    const SqlRow &voucher = input.voucher;
    const PrintSettings &settings = input.settings;
    const QString locale = Translator::instance().locale();
    const bool rtl = DocumentFrame::isRtl();
    // A right-to-left page gets the amount in Arabic words even when its locale is not "ar".
    const bool arabicWords = rtl || locale == QLatin1String("ar");
    const int digits = settings.effectiveDigits();
    const QString currency = settings.currency;
    // A type other than "receipt" is printed as a payment.
    const bool receipt = voucher.text("type") == QLatin1String("receipt");
    const QString dir = rtl ? QStringLiteral("rtl") : QStringLiteral("ltr");
    const QString end = DocumentFrame::endSide();
    const QString start = DocumentFrame::startSide();
    // Returns text that is already escaped, ready for the markup; escaping it again would show the
    // entities on paper.
    const auto money = [&](const QVariant &value) {
        return escapeHtml(DocumentFrame::isolate(printfmt::formatAmount(value, currency, digits)));
    };
    const QString number = numbering::formatVoucherNumber(voucher.value("voucher_number"));
    const QString date = printfmt::formatPrintDate(voucher.value("voucher_date"));
    const QString title = receipt ? t("Receipt Voucher") : t("Payment Voucher");

    QString html;
    // The shop, each line only when it is set.
    html += QStringLiteral("<div class=\"center\" align=\"center\">");
    if (!settings.storeName.trimmed().isEmpty())
        html += QStringLiteral("<div class=\"store\">%1</div>").arg(escapeHtml(settings.storeName));
    if (!settings.address.trimmed().isEmpty())
        html += QStringLiteral("<div>%1</div>").arg(escapeHtml(settings.address));
    // Blank numbers are dropped before joining, so a single number prints without a stray slash.
    QStringList phones;
    for (const QString &phone : {settings.phone, settings.mobile})
        if (!phone.trimmed().isEmpty())
            phones << phone.trimmed();
    if (!phones.isEmpty())
        html += QStringLiteral("<div>%1</div>").arg(escapeHtml(DocumentFrame::isolateValue(phones.join(QStringLiteral(" / ")))));
    if (!settings.taxNumber.trimmed().isEmpty())
        html += QStringLiteral("<div>%1: %2</div>").arg(escapeHtml(t("Tax Number")), escapeHtml(settings.taxNumber));
    html += QStringLiteral("</div>");

    // Head: the title on the start side, number and date on the other.
    html += QStringLiteral("<table class=\"wide\" width=\"100%\"><tr><td align=\"%1\" class=\"title\">%2</td>"
                           "<td align=\"%3\" class=\"meta\"><b>%4:</b> %5<br><b>%6:</b> %7</td></tr></table>")
                .arg(start, escapeHtml(title), end, escapeHtml(t("Number")), escapeHtml(DocumentFrame::isolateValue(number)),
                     escapeHtml(t("Date")), escapeHtml(DocumentFrame::isolateValue(date)));
    html += QStringLiteral("<hr class=\"rule\">");

    // The amount box on the end side of the page: one table of its own (the print layout
    // mirrors the cells of right-to-left rows, so no table sits inside another).
    html += QStringLiteral("<table class=\"amount\" border=\"1\" cellspacing=\"0\" align=\"%1\" width=\"240\">"
                           "<tr><td align=\"center\">%2</td></tr><tr><td align=\"center\" class=\"figure\">%3</td></tr></table>")
                .arg(end, escapeHtml(t("Amount")), money(voucher.value("amount")));

    // The rows.
    QList<std::pair<QString, QString>> rows;
    rows.append({receipt ? t("Received from") : t("Paid to"), partyName(voucher)});
    // Uses the same currency and digits as the amount box, so the words and the figures describe
    // the same rounded sum.
    rows.append({t("Amount In Words"),
                 amountInWords(num::fromValue(voucher.value("amount")), currency, digits,
                               arabicWords ? QStringLiteral("ar") : QStringLiteral("en"))});
    rows.append({t("Payment Method"), VoucherLabels::method(voucher.text("payment_method"))});
    if (!voucher.text("reference").trimmed().isEmpty())
        rows.append({t("Reference"), voucher.text("reference")});
    if (!voucher.text("notes").trimmed().isEmpty())
        rows.append({t("Notes"), voucher.text("notes")});
    html += QStringLiteral("<table class=\"wide rows\" width=\"100%\">");
    // The rows hold plain text and are escaped here, once. %1 appears twice because label and
    // value both sit on the start side.
    for (const auto &[label, value] : rows)
        html += QStringLiteral("<tr><td class=\"label\" align=\"%1\">%2</td><td align=\"%1\">%3</td></tr>")
                    .arg(start, escapeHtml(label), escapeHtml(DocumentFrame::isolateValue(value)));
    html += QStringLiteral("</table>");

    // What it settled, only when it settled something.
    if (!input.allocations.isEmpty()) {
        html += QStringLiteral("<p><b>%1</b></p>").arg(escapeHtml(t("Settled documents")));
        html += QStringLiteral("<table class=\"wide docs\" width=\"100%\"><tr><th align=\"%1\">%2</th><th align=\"%1\">%3</th>"
                               "<th align=\"%4\">%5</th></tr>")
                    .arg(start, escapeHtml(t("Type")), escapeHtml(t("Number")), end, escapeHtml(t("Amount")));
        for (const SettledDocument &document : input.allocations)
            html += QStringLiteral("<tr><td align=\"%1\">%2</td><td align=\"%1\">%3</td><td align=\"%4\" class=\"num\">%5</td></tr>")
                        .arg(start, escapeHtml(VoucherLabels::kind(document.payableType)),
                             escapeHtml(DocumentFrame::isolateValue(document.docNumber.isEmpty() ? QStringLiteral("-")
                                                                                                 : document.docNumber)),
                             end, money(document.amount));
        // The part of the voucher that no document took up: 250 with 200 settled shows 50 here, so
        // the table adds up to the voucher's amount. It has its place in this table, so a voucher
        // that settled nothing prints no such row.
        const double unallocated = num::fromValue(voucher.value("unallocated_amount"));
        if (unallocated > 0)
            html += QStringLiteral("<tr><td align=\"%1\" colspan=\"2\"><b>%2</b></td><td align=\"%3\" class=\"num\"><b>%4</b></td></tr>")
                        .arg(start, escapeHtml(t("Kept on account balance")), end, money(unallocated));
        html += QStringLiteral("</table>");
    }

    // A cancelled voucher: the stamp and the reason.
    if (voucher.text("status") == storedText(VoucherStatus::Cancelled)) {
        // The picture shrinks or grows to 360 wide, whatever size the text gave it. A base64 data
        // URL has no characters that need escaping.
        html += QStringLiteral("<div class=\"center\" align=\"center\"><img src=\"%1\" width=\"360\"></div>")
                    .arg(stampDataUrl(t("Cancelled")));
        QString line = t("Cancelled");
        const QString reason = voucher.text("cancel_reason").trimmed();
        if (!reason.isEmpty())
            line += QStringLiteral(" — ") + reason;
        html += QStringLiteral("<p class=\"cancelled center\" align=\"center\">%1</p>").arg(escapeHtml(line));
    }

    // Signatures.
    // The name in its own direction after the label, as every label-value pair.
    QString cashier = t("Cashier");
    if (!voucher.text("cashier_name").trimmed().isEmpty())
        cashier += QStringLiteral(": ") + DocumentFrame::isolateValue(voucher.text("cashier_name").trimmed());
    // %2, the word under the line, is shared by both cells. The second signer is the one who hands
    // over the money on a receipt and the one who gets it on a payment.
    html += QStringLiteral("<table class=\"wide sign\" width=\"100%\"><tr>"
                           "<td width=\"50%\" align=\"center\"><b>%1</b><br><br><br>______________________<br>%2</td>"
                           "<td width=\"50%\" align=\"center\"><b>%3</b><br><br><br>______________________<br>%2</td>"
                           "</tr></table>")
                .arg(escapeHtml(cashier), escapeHtml(t("Signature")), escapeHtml(receipt ? t("Payer") : t("Recipient")));
    html += QStringLiteral("<hr class=\"rule\"><div class=\"foot\" align=\"center\">%1</div>")
                .arg(escapeHtml(DocumentFrame::isolateValue(number + QStringLiteral(" — ") + date)));

    // An empty locale would give an empty lang attribute, so English stands in for it.
    const QString lang = locale.isEmpty() ? QStringLiteral("en") : locale;
    // The five texts go into one arg() call, which fills the places in a single pass. With chained
    // calls, a note containing "%1" inside the finished body would be taken for a placeholder.
    return QStringLiteral("<!DOCTYPE html><html dir=\"%1\" lang=\"%2\"><head><meta charset=\"utf-8\"><title>%3</title>"
                          "<style>%4</style></head><body dir=\"%1\"><div class=\"voucher\" dir=\"%1\">%5</div></body></html>")
        .arg(dir, lang, escapeHtml(title + QLatin1Char(' ') + number), css(rtl), html);
}
