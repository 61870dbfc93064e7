#pragma once

#include "host/print/engine/MarkupNode.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

// The style rules of a printed document, in the plain form its writers use: selectors of
// element names and classes (`td`, `.num`, `hr.sep`, `.items th`), grouped by commas, and
// declarations without `!important`. `declarations` gives an element's own declarations in
// cascade order (specificity, then position; its style attribute last), shorthands expanded.
class PrintStyleSheet
{
public:
    // False when the sheet uses a construct outside that form.
    bool parse(const QString &css);
    QMap<QString, QString> declarations(const MarkupNode &node) const;

    // "padding: 2px 1px" and the like as their four sides (top, right, bottom, left).
    static void expand(const QString &property, const QString &value, QMap<QString, QString> &into);

private:
    struct Simple
    {
        QString tag;     // empty: any
        QString cls;     // empty: none
    };
    struct Rule
    {
        QList<Simple> chain; // descendant selectors, the subject last
        int specificity = 0;
        int order = 0;
        QList<std::pair<QString, QString>> declarations;
    };

    static bool matches(const Simple &simple, const MarkupNode &node);
    static bool matches(const Rule &rule, const MarkupNode &node);
    static bool parseDeclarations(const QString &text, QList<std::pair<QString, QString>> &into);

    QMap<QString, QString> sheetDeclarations(const MarkupNode &node) const;

    QList<Rule> m_rules;
    // The sheet's declarations by the element's path of tags and classes: a receipt has
    // hundreds of cells but a handful of different paths.
    mutable QHash<QString, QMap<QString, QString>> m_byPath;
};
