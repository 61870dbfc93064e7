#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

// One node of a parsed printed document: an element with its attributes and children, or a
// run of text (empty tag). The documents are the program's own, so the tree is small.
struct MarkupNode
{
    QString tag;                       // lower case; empty for text
    QHash<QString, QString> attributes; // names in lower case, entities decoded
    QString text;                      // a text node's text, entities decoded
    std::vector<std::unique_ptr<MarkupNode>> children;
    const MarkupNode *parent = nullptr;

    bool isText() const { return tag.isEmpty(); }
    QString attribute(const QString &name) const { return attributes.value(name); }
    QStringList classes() const { return attribute(QStringLiteral("class")).split(QLatin1Char(' '), Qt::SkipEmptyParts); }
};
