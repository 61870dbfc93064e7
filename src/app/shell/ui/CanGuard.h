#pragma once

#include <QObject>
#include <QString>

class AuthStore;
class QAction;
class QWidget;

// The `can` rule for controls: a control the signed-in user may not use is made inert
// (disabled, greyed) and stays so even when later code enables it; nothing is hidden.
// An empty permission, or one the user holds, leaves the control alone.
class CanGuard : public QObject
{
    Q_OBJECT
public:
    // Returns whether the user may use the control. The guard is owned by the control.
    static bool apply(QWidget *widget, const QString &permission, const AuthStore &auth);
    static bool apply(QAction *action, const QString &permission, const AuthStore &auth);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CanGuard(QObject *owner);
};

// can(widget, "products.create") over the current page session's auth store.
bool can(QWidget *widget, const QString &permission);
bool can(QAction *action, const QString &permission);
// The current page session's hasPermission (false without a session, except for "").
bool hasPermission(const QString &permission);
