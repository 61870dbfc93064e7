#pragma once

#include <QString>

#include <optional>

// The paper a document asks for in its style sheet, `@page{size:58mm auto;margin:2mm}` as a
// browser reads it: a width in millimetres and either a height or "auto" (a roll: as long as
// the content), and the page margin. Sizes by name (A4) and other units are left to the
// printer.
struct CssPageRule
{
    double widthMm = 0;
    std::optional<double> heightMm;  // none: "auto"
    double marginMm = 0;

    static std::optional<CssPageRule> of(const QString &html);
};
