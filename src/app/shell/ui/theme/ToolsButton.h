#pragma once

#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <functional>

class ToolStore;
class ToolsDrawer;

// The floating round button with a turning cog ("Toolbar") at the bottom corner on the
// end side of the window, lifted above the mobile bottom bar while that shows. It opens
// the tools drawer.
class ToolsButton : public QToolButton
{
    Q_OBJECT

public:
    ToolsButton(QWidget *window, ToolStore &tool, std::function<void()> reloadKeepingRoute);
    ~ToolsButton() override;

    ToolsDrawer *openDrawer();
    // The height of the bottom bar the button must stay above (0 without one).
    void setBottomInset(int inset);
    // The cog stands still and the mode change is not animated.
    void setReducedMotion(bool reduced);
    ToolsDrawer *drawer() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    ToolStore &m_tool;
    std::function<void()> m_reload;
    QPointer<ToolsDrawer> m_drawer;
    int m_inset = 0;
    bool m_reducedMotion = false;
    qreal m_angle = 0;
    QTimer m_spin;
};
