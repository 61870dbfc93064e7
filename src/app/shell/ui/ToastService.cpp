#include "app/shell/ui/ToastService.h"

#include "app/shell/ui/ToastWindow.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace {
ToastService *g_current = nullptr;
}

ToastService::ToastService(QObject *parent) : QObject(parent) {}

ToastService::~ToastService()
{
    clear();
    if (g_current == this)
        g_current = nullptr;
}

ToastService &ToastService::current()
{
    if (g_current)
        return *g_current;
    static ToastService *fallback = new ToastService(qApp);
    return *fallback;
}

void ToastService::setCurrent(ToastService *service)
{
    g_current = service;
}

ToastWindow *ToastService::show(const ToastMessage &message)
{
    auto *toast = new ToastWindow(message);
    m_toasts.append(toast);
    connect(toast, &QObject::destroyed, this, [this] { layoutToasts(); });
    connect(toast, &ToastWindow::dismissed, this, [this](ToastWindow *gone) {
        m_toasts.removeAll(gone);
        layoutToasts();
    });
    toast->adjustSize();
    layoutToasts();
    toast->show();
    emit shown(message);
    return toast;
}

ToastWindow *ToastService::success(const QString &summary, const QString &detail, int lifeMs)
{
    return show({ToastSeverity::Success, summary, detail, lifeMs});
}

ToastWindow *ToastService::info(const QString &summary, const QString &detail, int lifeMs)
{
    return show({ToastSeverity::Info, summary, detail, lifeMs});
}

ToastWindow *ToastService::warn(const QString &summary, const QString &detail, int lifeMs)
{
    return show({ToastSeverity::Warn, summary, detail, lifeMs});
}

ToastWindow *ToastService::error(const QString &summary, const QString &detail, int lifeMs)
{
    return show({ToastSeverity::Error, summary, detail, lifeMs});
}

QList<ToastWindow *> ToastService::toasts() const
{
    QList<ToastWindow *> alive;
    for (const auto &toast : m_toasts) {
        if (toast)
            alive.append(toast);
    }
    return alive;
}

void ToastService::clear()
{
    for (const auto &toast : m_toasts) {
        if (toast)
            toast->deleteLater();
    }
    m_toasts.clear();
}

void ToastService::layoutToasts()
{
    QWidget *anchor = QApplication::activeWindow();
    if (anchor && anchor->windowFlags().testFlag(Qt::Tool))
        anchor = nullptr;
    QRect area = anchor ? anchor->geometry()
                        : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                            : QRect(0, 0, 1280, 800));
    const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    int y = area.top() + 20;
    for (const auto &toast : m_toasts) {
        if (!toast)
            continue;
        const int x = rtl ? area.left() + 20 : area.right() - 20 - toast->width();
        toast->move(x, y);
        y += toast->sizeHint().height() + 10;
    }
}
