#pragma once

#include <QTextDocument>

// A text document for printed documents. Images come only from `data:` URLs and the
// program's own resources; file paths and remote addresses load nothing, so a document
// built from shop data can never read the disk or reach the network. Its markup's size
// attributes are bounded (MarkupBounds) before Qt parses them.
class PrintTextDocument : public QTextDocument
{
public:
    explicit PrintTextDocument(QObject *parent = nullptr);

    // QTextDocument::setHtml of the bounded markup. QTextDocument's own is not virtual:
    // a print document is always set through this type.
    void setHtml(const QString &html);

    static bool isAllowedResource(const QUrl &name);
    // The resource `name` of `type` (a QTextDocument::ResourceType), under the rule above;
    // an invalid value when it is not allowed or does not load.
    static QVariant allowedResource(int type, const QUrl &name);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
