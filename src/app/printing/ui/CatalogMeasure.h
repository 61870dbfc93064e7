#pragma once

#include <QString>

// The catalogue's measuring of entries by the print renderer (the logic library does not
// link the print engine, so the screens hand this in).
namespace CatalogMeasure {

double height(const QString &html, double widthPx);

} // namespace CatalogMeasure
