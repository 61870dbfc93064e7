#pragma once

#include <QImage>
#include <QString>
#include <QVector>

#include <optional>

// Which symbology a label's code prints in, and the bars of that code. A code of 13 or 8
// digits with a valid GS1 check digit is an EAN; everything else is Code 128, which carries
// ASCII only.
namespace barcode {

enum class Symbology { Ean13, Ean8, Code128 };

// The GS1 check digit of `digits` (weights 3 and 1 from the right); -1 when not all digits.
int gs1CheckDigit(QStringView digits);
Symbology symbologyFor(const QString &code);
QString symbologyName(Symbology symbology); // "EAN13", "EAN8", "CODE128"

// The modules of a code (true = bar) and the quiet zones its symbology needs on each side.
struct Modules
{
    Symbology symbology = Symbology::Code128;
    QVector<bool> bars;
    int quietLeft = 0;
    int quietRight = 0;

    int totalWidth() const { return int(bars.size()) + quietLeft + quietRight; }
};

// None when the code cannot be encoded in its symbology.
std::optional<Modules> encode(const QString &code);

// The narrowest module a label printer reads back: two dots of a 203-dpi (8 dots a
// millimetre) head. Finer bars smear into each other.
inline constexpr double MinModuleMm = 0.25;
// The fewest whole dots a module takes at `dotsPerMm` to be at least MinModuleMm wide.
int minDotsPerModule(double dotsPerMm);

// The bars drawn `widthPx` x `heightPx`, white around them: every module a whole number of
// pixels (as many as fit, quiet zones included), centred. None when not even `minPixels`
// pixels a module fit.
std::optional<QImage> render(const Modules &modules, int widthPx, int heightPx, int minPixels = 1);
// The modules as an image one pixel a module (quiet zones included) and one pixel high, to be
// stretched to whole dots a module: a printer enlarges it dot for dot, where a finer picture
// of the bars would be resampled onto its dots and its edges blurred.
QImage moduleStrip(const Modules &modules);
// How many pixels a module takes at that width; 0 when the code does not fit.
int pixelsPerModule(const Modules &modules, int widthPx);

// A PNG data URL of an image.
QString pngDataUrl(const QImage &image);

} // namespace barcode
