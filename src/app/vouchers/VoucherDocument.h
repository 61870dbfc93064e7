#pragma once

#include "app/printing/PrintSettings.h"
#include "app/vouchers/VoucherOperations.h"
#include "host/sql/SqlRow.h"

#include <QImage>
#include <QList>
#include <QString>

// The printed receipt or payment voucher: an A4 page for the cashier and the other party to
// sign, with the amount in figures and in words, the documents it settled and, once
// cancelled, a stamp across it. Pure HTML in the page's language and direction.
class VoucherDocument
{
public:
    struct Input
    {
        SqlRow voucher; // a vouchers row with contact_name and contact_business_name
        QList<SettledDocument> allocations;
        PrintSettings settings;
    };

    static QString build(const Input &input);

    // The "Cancelled" stamp, turned -18 degrees in translucent red, as a PNG data URL: the
    // print layout cannot turn text, so the stamp travels as a picture.
    static QString stampDataUrl(const QString &text);
    static QImage stampImage(const QString &text);
};

// voucherDocumentHtml
inline QString voucherDocumentHtml(const VoucherDocument::Input &input)
{
    return VoucherDocument::build(input);
}
