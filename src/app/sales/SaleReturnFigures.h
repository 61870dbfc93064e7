#pragma once

#include <QList>

// The money of a sales return. Line amounts include tax (prices are stored with tax); the
// sale's cart discount and promotions are shared out over the return by `cartShare`, so a
// full return gives back what the customer paid, never more.
struct SaleReturnFigures
{
    struct Line
    {
        double quantity = 0;
        double unitPrice = 0;
        double discount = 0;
        double taxRate = 0;
    };

    double lines = 0;    // sum of the line amounts
    double subtotal = 0; // grand total - tax total
    double taxTotal = 0;
    double discount = 0; // what the cart share takes off the line amounts
    double grandTotal = 0;

    // quantity x unit price - discount.
    static double lineAmount(const Line &line);
    // The tax contained in the amount; 0 for a rate of 0 or below.
    static double taxPart(double amount, double rate);
    // What the sale's cart discount leaves of each sold unit of money: 1 - discount / lines,
    // `lines` = sum over the sale's lines of quantity x unit price - discount, within 0..1;
    // 1 when either is 0 (and for a return without invoice).
    static double cartShare(double saleDiscount, double saleLines);
    // A line's part of its sale line's discount for `quantity` of `sold`.
    static double discountShare(double lineDiscount, double quantity, double sold);

    // The totals rounded to `digits`; the grand total is held at `ceiling` (what is left of
    // the sale's grand total after its earlier returns) when one is given, and is exactly
    // that when the return takes back the rest of the sale (`rest`), so rounding never keeps
    // a cent of a fully returned sale.
    static SaleReturnFigures of(const QList<Line> &lines, double share, int digits, double ceiling = -1, bool rest = false);
};
