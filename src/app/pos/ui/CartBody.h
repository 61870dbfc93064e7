#pragma once

#include <QPointer>
#include <QWidget>

class CartResizeHandle;
class WebStorage;

// The cart panel below its header: the cart list and the cart footer. In the two-panel wide
// layout the footer sits at the bottom and the list lies over the body from its top, on a
// translucent ground, with a grip at its lower edge that drags it over the footer (the
// distance is the device preference `posCartListOverlap`). Elsewhere the list stands above
// the footer, or alone when the footer has a column of its own.
class CartBody : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { Overlay, Stacked };

    CartBody(WebStorage &storage, QWidget *list, QWidget *footer, QWidget *parent = nullptr);

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    // The wanted overlap (as stored), and what the current sizes allow of it.
    int overlap() const { return m_overlap; }
    int shownOverlap() const;
    void setOverlap(int pixels);
    QWidget *list() const { return m_list; }
    CartResizeHandle *handle() const { return m_handle; }
    bool holdsFooter() const;
    // The footer back from a column of its own.
    void adoptFooter();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    void place();
    int footerHeight() const;

    WebStorage &m_storage;
    QWidget *m_list;
    QPointer<QWidget> m_footer;
    CartResizeHandle *m_handle = nullptr;
    Mode m_mode = Mode::Stacked;
    int m_overlap = 0;
    int m_dragFromY = 0;
    int m_dragFromOverlap = 0;
};
