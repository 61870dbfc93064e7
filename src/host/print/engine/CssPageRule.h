#pragma once

#include <QString>

#include <optional>

// The paper a document asks for in its style sheet, as a browser reads it: a width in
// millimetres and either a height or "auto" (`@page{size:58mm auto;margin:2mm}`, a roll as long
// as the content), or a paper by name with its orientation (`@page{size:A4 landscape}`), and
// the page margin. Other units are left to the printer.
struct CssPageRule
{
    double widthMm = 0;
    std::optional<double> heightMm;  // none: "auto"
    double marginMm = 0;

    static std::optional<CssPageRule> of(const QString &html);
};
