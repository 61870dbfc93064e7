#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class PageSession;
class QWidget;

// Whether a route needs a signed-in user.
enum class RouteAuth {
    Guest,    // only for signed-out users (login, register, forgot-password)
    Required, // needs a session
    None      // a redirect entry with no page of its own
};

// A place in the application: a route name with its params, query and fragment.
struct RouteLocation
{
    QString name;
    QVariantMap params;
    QVariantMap query;
    QString hash;

    bool isValid() const { return !name.isEmpty(); }
    bool operator==(const RouteLocation &other) const = default;
};

// What a user without a page's rights gets: the no-access page in its place, or (pages that
// say so) a navigation to `home` instead.
enum class PageRefusal { NoAccessPage, Home };

// Builds the page widget of a route; a fresh page is built on each navigation.
using PageFactory = std::function<QWidget *(PageSession &session, const RouteLocation &location, QWidget *parent)>;

// One entry of the route table.
struct RouteDef
{
    QString name;
    QString path;
    RouteAuth auth = RouteAuth::Required;
    QString redirectTo;   // a redirect entry: the route it opens
    QString redirectHash; // ... and the fragment it opens it with
    QString report;       // report routes: the report id
};
