#pragma once

#include "app/shell/ui/ToastMessage.h"

#include <QList>
#include <QObject>
#include <QPointer>

class ToastWindow;

// Shows toasts stacked in the top corner on the reading direction's end side of the active
// window. The page session owns one and makes it current; screens call ToastService::current().
class ToastService : public QObject
{
    Q_OBJECT

public:
    explicit ToastService(QObject *parent = nullptr);
    ~ToastService() override;

    // The session's service, or a process-wide fallback when none is installed.
    static ToastService &current();
    static void setCurrent(ToastService *service);

    ToastWindow *show(const ToastMessage &message);
    ToastWindow *success(const QString &summary, const QString &detail = {}, int lifeMs = 3000);
    ToastWindow *info(const QString &summary, const QString &detail = {}, int lifeMs = 3000);
    ToastWindow *warn(const QString &summary, const QString &detail = {}, int lifeMs = 4000);
    ToastWindow *error(const QString &summary, const QString &detail = {}, int lifeMs = 4000);

    QList<ToastWindow *> toasts() const;
    void clear();

signals:
    void shown(const ToastMessage &message);

private:
    void layoutToasts();

    QList<QPointer<ToastWindow>> m_toasts;
};
