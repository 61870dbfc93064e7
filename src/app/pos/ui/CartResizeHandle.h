#pragma once

#include <QWidget>

// The grip at the lower edge of the cart list: dragging it moves the list's edge over the
// footer, a double click puts the edge back.
class CartResizeHandle : public QWidget
{
    Q_OBJECT
public:
    explicit CartResizeHandle(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {40, 12}; }

signals:
    // Pointer positions in global coordinates, so the moving handle does not shift them.
    void dragStarted(int globalY);
    void dragged(int globalY);
    void dragEnded();
    void resetRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_dragging = false;
};
