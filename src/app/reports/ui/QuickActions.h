#pragma once

#include <QFrame>
#include <QList>
#include <QString>

#include <functional>

// The dashboard's shortcuts to the main lists, each shown only with its permission; the
// whole section hides itself when none is allowed.
class QuickActions : public QFrame
{
    Q_OBJECT
public:
    struct Action
    {
        const char *label;
        const char *icon;
        const char *permission;
        const char *route;
    };
    static const QList<Action> &actions();

    QuickActions(const std::function<bool(const QString &)> &hasPermission, QWidget *parent = nullptr);
    QStringList shownRoutes() const { return m_routes; }

signals:
    void navigate(const QString &route);

private:
    QStringList m_routes;
};
