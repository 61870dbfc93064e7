#pragma once

#include <QString>

struct TillProduct;

// What a tile shows as its price: the main text, the struck-through list price when an
// offer replaces it, and whether wholesale applies.
struct TilePrice
{
    QString text;
    QString struck;
    bool wholesale = false;

    static TilePrice of(const TillProduct &product, bool wholesaleCustomer);
};
