#pragma once

#include "app/shell/Route.h"

#include <QWidget>

class PageSession;

// The content of a page whose screen is not part of this build yet: its title and a short
// note, inside the dashboard frame.
class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    PlaceholderPage(const QString &title, QWidget *parent = nullptr);
    QString title() const { return m_title; }

    // The frame holding a placeholder for `location` (the page factory of such routes).
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);
    // The translated title of a route: its menu label, else its name in title case.
    static QString titleFor(const QString &routeName);

private:
    QString m_title;
};
