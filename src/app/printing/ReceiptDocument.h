#pragma once

#include "app/data/DocumentKind.h"
#include "app/printing/PrintSettings.h"
#include "app/printing/PrintedLine.h"
#include "app/printing/PrintedSale.h"

#include <QList>
#include <QString>

#include <optional>

// The receipt of a sale or a return, also the A4 invoice: header, details, item table,
// totals, the installment schedule of a sale, footer. A pure function of its input.
class ReceiptDocument
{
public:
    struct Input
    {
        PrintedSale sale;
        QList<PrintedLine> items;
        PrintSettings settings;
        QString heading;
        QString numberLabel;                      // the number to print; else the sale's invoice number
        DocumentKind kind = DocumentKind::Sale; // or a sale return
    };

    // One row of the totals: its label key, its amount, whether it prints as "- " amount,
    // and whether it is the emphasised grand total.
    struct TotalRow
    {
        QString key;
        double amount = 0;
        bool minus = false;
        bool grand = false;
    };

    static QString build(const Input &input);
    // The totals rows that the options switch on, in their printed order.
    static QList<TotalRow> totals(const Input &input);
    // The printed number: the label when given, else the formatted invoice number.
    static QString number(const Input &input);
    // The detail rows (label, value) that the options switch on, in their printed order.
    static QList<std::pair<QString, QString>> details(const Input &input);
    // The balance before this document, when the record has a contact with a balance.
    static std::optional<double> previousBalance(const Input &input);
};
