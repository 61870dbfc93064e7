#pragma once

#include "app/printing/LabelPreset.h"
#include "app/printing/LabelRow.h"

#include <QJsonObject>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

// How a label document's pixels map onto its target: 96 a inch when printing, the printer's
// dots on a Bluetooth bitmap; the bars are drawn at the device's resolution.
struct LabelTarget
{
    double cssPxPerMm = 96.0 / 25.4;
    double dotsPerMm = 300.0 / 25.4;
};

// The printed barcode labels as HTML. Sizes are millimetres turned into the document's
// pixels: 96 a inch when printing, the printer's dots on a Bluetooth bitmap. The bars are an
// image whose every module is a whole number of the target's dots.
class LabelDocument
{
public:
    using Target = LabelTarget;

    // Every label of `rows` (each `qty` times): one label a page on rolls, blocks of 24 on
    // the A4 sheet. `options` are the label options with `store_name`.
    static QString build(const QList<LabelRow> &rows, const QJsonObject &options, const Target &target = {});
    // One label alone (the page's live preview, a Bluetooth bitmap).
    static QString single(const LabelRow &row, const QJsonObject &options, const Target &target = {});
    // Whether a code prints as bars on the options' label: it encodes, and its modules are no
    // finer than a label printer reads. Other codes print their digits alone.
    static bool drawsBars(const QString &code, const QJsonObject &options, const Target &target = {});
    // The distinct codes of `rows` that print as digits without bars, in row order.
    static QStringList codesWithoutBars(const QList<LabelRow> &rows, const QJsonObject &options, const Target &target = {});
    // What a route that prints labels says before it prints: "Printed as digits only, without
    // bars" and those codes, each kept in its own order; "" when every code prints as bars.
    static QString withoutBarsNote(const QList<LabelRow> &rows, const QJsonObject &options);
    static QString previewHtml(const LabelRow &row, const QJsonObject &options);
    // The label's size in CSS pixels.
    static QSizeF previewSize(const QString &presetId);

    // Labels on one A4 sheet page.
    static constexpr int SheetColumns = 3;
    static constexpr int SheetRows = 8;
};
