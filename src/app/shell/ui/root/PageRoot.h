#pragma once

#include <QPointer>
#include <QWidget>

#include "app/shell/PageSession.h"
#include "app/shell/PageSessionHost.h"

class LoaderOverlay;
class RouterView;
class ToolsButton;

// The application inside the main window. Each page session boots behind a fresh loader and
// is mounted as the router's outlet; a reload (language, theme, branch, restore) drops the
// outlet before the old session goes and boots the next one the same way.
class PageRoot : public QWidget
{
    Q_OBJECT

public:
    explicit PageRoot(QWidget *parent = nullptr);
    ~PageRoot() override;

    PageSession *session() const;
    RouterView *view() const;
    // The floating tools button over every page, the sign-in and registration screens too.
    ToolsButton *toolsButton() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void boot(PageSession &session);
    void mount(PageSession &session);

    PageSessionHost m_sessions;
    QPointer<RouterView> m_view;
    QPointer<LoaderOverlay> m_loader;
    QPointer<ToolsButton> m_tools;
    bool m_reducedMotion = false;
    QColor m_background{Qt::white}; // the loader's, until a page covers it
};
