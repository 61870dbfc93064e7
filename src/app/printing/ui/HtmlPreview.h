#pragma once

#include <QScrollArea>
#include <QString>

class QLabel;

// A read-only picture of a printed document, painted by the print renderer: images come
// only from data: URLs, so a preview built from shop data loads nothing from disk or network.
class HtmlPreview : public QScrollArea
{
    Q_OBJECT
public:
    explicit HtmlPreview(QWidget *parent = nullptr);

    // Paints `html` laid out `widthPx` CSS pixels wide, scaled by `zoom` on screen.
    void setHtml(const QString &html, double widthPx, double zoom = 1.0);
    void clear();
    bool isEmpty() const;
    // How many times a document was painted (tests count renders).
    int renders() const { return m_renders; }

private:
    QLabel *m_picture;
    int m_renders = 0;
};
