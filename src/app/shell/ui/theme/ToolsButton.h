#pragma once

#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <functional>

class ToolStore;
class ToolsDrawer;

// The floating round button with a turning cog ("Toolbar") at the bottom corner on the
// end side of the window, lifted above the mobile bottom bar while that shows. It opens
// the tools drawer. A page's widgets marked with the property "keepClearOfTools" (the
// till's payment keys) are never covered: the button takes the other bottom corner, else
// rises above them.
class ToolsButton : public QToolButton
{
    Q_OBJECT

public:
    ToolsButton(QWidget *window, ToolStore &tool, std::function<void()> reloadKeepingRoute);
    ~ToolsButton() override;

    static constexpr int Diameter = 52;
    // From the end edge of the window and from its bottom (or the bottom bar's top).
    static constexpr int Margin = 22;
    static constexpr int SmallScreenMargin = 8;
    // The strip a page frame leaves free for the button: its width beside the page on a wide
    // screen, its height above the bottom on a small one.
    static int clearance(bool smallScreen);

    ToolsDrawer *openDrawer();
    // The height of the bottom bar the button must stay above (0 without one).
    void setBottomInset(int inset);
    // The cog stands still and the mode change is not animated.
    void setReducedMotion(bool reduced);
    ToolsDrawer *drawer() const;
    // The widgets to keep clear of (the page's marked ones); followed as they move.
    void keepClearOf(const QList<QWidget *> &widgets);
    // The marked widgets of `page`.
    static QList<QWidget *> markedIn(const QWidget *page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();
    void placeSoon();
    bool coversMarked(const QRect &rect) const;

    ToolStore &m_tool;
    std::function<void()> m_reload;
    QPointer<ToolsDrawer> m_drawer;
    int m_inset = 0;
    QList<QPointer<QWidget>> m_clearOf;
    QList<QPointer<QWidget>> m_followed;
    bool m_placeQueued = false;
    bool m_reducedMotion = false;
    qreal m_angle = 0;
    QTimer m_spin;
};
