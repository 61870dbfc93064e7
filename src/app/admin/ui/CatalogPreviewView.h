#pragma once

#include <QTextBrowser>

// The read-only frame of the catalogue preview: it renders the catalogue's HTML and loads
// images only from data: URLs (or the program's own resources), never from files or the
// network.
class CatalogPreviewView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit CatalogPreviewView(QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;
};
