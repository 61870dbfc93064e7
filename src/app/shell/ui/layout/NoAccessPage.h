#pragma once

#include <QWidget>

class PageSession;
struct RouteLocation;

// What a page shows instead of its content to a user without its right, and the frame that
// checks the right before building a page (routes carry no rights of their own).
class NoAccessPage : public QWidget
{
    Q_OBJECT
public:
    explicit NoAccessPage(QWidget *parent = nullptr);

    // The router's page for a route the user may not open: the dashboard frame titled as
    // the route's menu entry, holding this page.
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    using Build = std::function<QWidget *(QWidget *frame)>;
    // The dashboard frame with the breadcrumbs "Home" / `title`, holding what `build` makes
    // while the signed-in user has `permission`, else this page.
    static QWidget *frame(PageSession &session, const QString &title, const QString &permission, const Build &build,
                          QWidget *parent);
};
