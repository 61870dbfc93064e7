#pragma once

#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QVBoxLayout;

// A side panel over a window: a dimmed backdrop (a click on it closes the drawer), a
// header with the title and a close button, and the content. It slides in from the
// chosen edge.
class Drawer : public QWidget
{
    Q_OBJECT

public:
    enum class Edge { Left, Right };

    Drawer(QWidget *window, const QString &title, Edge edge, int width = 340);

    QVBoxLayout *content() const { return m_content; }
    void open();
    void close();
    bool isOpen() const { return m_open; }
    QWidget *panel() const { return m_panel; }
    // A widget that brings its own head, close button and scrolling fills the whole panel
    // instead of the drawer's header and scrolled content.
    void setPanelWidget(QWidget *widget);
    // The panel never takes more than this share of the window's width (1 by default).
    void setMaxShare(double share) { m_maxShare = share; }

signals:
    void closed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    QRect panelRect(bool shown) const;

    Edge m_edge;
    int m_width;
    double m_maxShare = 1.0;
    bool m_open = false;
    QWidget *m_panel;
    QVBoxLayout *m_content;
    QWidget *m_inner;
    QWidget *m_header;
    QWidget *m_scroll;
    QPropertyAnimation *m_slide;
};
