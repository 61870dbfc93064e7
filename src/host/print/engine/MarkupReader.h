#pragma once

#include "host/print/engine/MarkupNode.h"

#include <memory>

// Reads the HTML that the program's document writers produce into a node tree: elements,
// attributes in double quotes, text with the entities they escape, one <style> sheet. It is
// strict on purpose: anything else (comments, scripts, unknown entities, unbalanced tags)
// gives no tree, and the caller lays the document out with the general HTML engine.
class MarkupReader
{
public:
    struct Result
    {
        std::unique_ptr<MarkupNode> root; // the <html> element
        QString styleSheet;               // the text of the <style> elements
    };

    static Result read(const QString &html);
};
