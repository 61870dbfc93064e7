/*
 * Disables controls whose permission the session's user lacks and keeps them disabled. The can()
 * functions look up the current page session and pass its auth store to CanGuard::apply, which
 * attaches a guard object to the refused control. For a widget the guard is an event filter, for
 * an action a slot on its changed signal; both answer an enabling by disabling again.
 */
#include "app/shell/ui/CanGuard.h"

#include "app/shell/AuthStore.h"
#include "app/shell/PageSession.h"

#include <QAction>
#include <QEvent>
#include <QWidget>

CanGuard::CanGuard(QObject *owner) : QObject(owner)
{
}

bool CanGuard::apply(QWidget *widget, const QString &permission, const AuthStore &auth)
{
    // A null control counts as allowed, so callers may pass an optional one unchecked.
    if (!widget || auth.hasPermission(permission))
        return true;
    // One guard is enough, so a repeated refusal adds no second one. Just direct children are
    // searched, since a guard deeper down belongs to a nested control.
    if (!widget->findChild<CanGuard *>(QString(), Qt::FindDirectChildrenOnly)) {
        auto *guard = new CanGuard(widget);
        widget->installEventFilter(guard);
    }
    widget->setProperty("canDenied", true);
    widget->setEnabled(false);
    return false;
}

bool CanGuard::apply(QAction *action, const QString &permission, const AuthStore &auth)
{
    if (!action || auth.hasPermission(permission))
        return true;
    if (!action->findChild<CanGuard *>(QString(), Qt::FindDirectChildrenOnly)) {
        auto *guard = new CanGuard(action);
        // Actions get no EnabledChange event, hence the signal. Disabling emits changed again, and
        // the isEnabled() test ends that second round.
        connect(action, &QAction::changed, guard, [action] {
            if (action->isEnabled())
                action->setEnabled(false);
        });
    }
    action->setEnabled(false);
    return false;
}

bool CanGuard::eventFilter(QObject *watched, QEvent *event)
{
    // The event comes after the state has changed, so isEnabled() is already the new value. The
    // nested event from disabling finds it false and stops there.
    if (event->type() == QEvent::EnabledChange) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->isEnabled())
            widget->setEnabled(false);
    }
    return QObject::eventFilter(watched, event);
}

bool hasPermission(const QString &permission)
{
    // Tested before the session, so an empty permission passes even when nobody is signed in.
    if (permission.isEmpty())
        return true;
    PageSession *session = PageSession::current();
    return session && session->auth().hasPermission(permission);
}

namespace {
template <class Control>
bool canOnCurrent(Control *control, const QString &permission)
{
    PageSession *session = PageSession::current();
    if (!session) {
        // No session: nobody is signed in, so only an empty permission passes.
        if (permission.isEmpty())
            return true;
        if (control)
            control->setEnabled(false);
        return false;
    }
    return CanGuard::apply(control, permission, session->auth());
}
} // namespace

bool can(QWidget *widget, const QString &permission)
{
    return canOnCurrent(widget, permission);
}

bool can(QAction *action, const QString &permission)
{
    return canOnCurrent(action, permission);
}
