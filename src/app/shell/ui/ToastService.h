#pragma once

#include "app/shell/ui/ToastMessage.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class ToastWindow;

// Shows toasts stacked on the reading direction's start side of the active window (right in
// right-to-left), at the top or at the bottom as the current frame asks; on a small screen
// they take 95% of the width, centred. The page session owns one and makes it current;
// screens call ToastService::current().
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
    // The one toast every form shows after a successful save.
    ToastWindow *recordSaved(bool updated);

    QList<ToastWindow *> toasts() const;
    void clear();

    enum class Edge { Top, Bottom };
    // The frame on screen says where its toasts go; when that frame is gone they go back to
    // the top, full size. The newest frame wins, so a page change never lands on the old one.
    void setPlacement(QObject *frame, Edge edge, bool smallScreen);
    Edge edge() const { return m_frame ? m_edge : Edge::Top; }
    bool smallScreen() const { return m_frame && m_smallScreen; }
    // Where the toasts stand inside `area` (the window), top to bottom as shown; used by the
    // layout and by tests.
    static QList<QRect> place(const QRect &area, const QList<QSize> &sizes, bool rtl, Edge edge, bool smallScreen);

signals:
    void shown(const ToastMessage &message);

private:
    void layoutToasts();

    QList<QPointer<ToastWindow>> m_toasts;
    QPointer<QObject> m_frame;
    Edge m_edge = Edge::Top;
    bool m_smallScreen = false;
};
