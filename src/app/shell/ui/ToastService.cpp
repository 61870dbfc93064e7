/*
 * Keeps the open toasts in the order they were shown and stacks them along one edge of the main
 * window. Showing, dismissing or losing a toast and changing the placement all end in
 * layoutToasts, which measures the toasts still alive, has place work out their rectangles and
 * moves the windows there. The list holds guarded pointers because a toast deletes itself when
 * closed. Screens reach the service through current, which hands out a fallback while none is set.
 */
#include "app/shell/ui/ToastService.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/ToastWindow.h"

#include <QApplication>
#include <QDialog>

#include <algorithm>
#include <QScreen>
#include <QWidget>

namespace {
// Not owned: the service set here clears it in its destructor.
ToastService *g_current = nullptr;

// Windows that toasts must not be placed on. Toasts are Qt::Tool windows themselves, so one is
// never taken for the main window.
bool standsAside(const QWidget *window)
{
    return qobject_cast<const QDialog *>(window) || window->windowFlags().testFlag(Qt::Tool) ||
           window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip;
}

// The main window the toasts belong on: the current frame's, else the window that owns the
// active one. Not the active window itself: right after a dialog's Save that is still the
// closing dialog, and the toast would land over it or past the screen's edge.
QWidget *mainWindow(QObject *frame)
{
    if (auto *widget = qobject_cast<QWidget *>(frame); widget && widget->window()->isVisible())
        return widget->window();
    // Climbs from the active window to its parent's window: a dialog opened from another dialog
    // leads past both to the page beneath.
    for (QWidget *up = QApplication::activeWindow(); up; up = up->parentWidget() ? up->parentWidget()->window() : nullptr)
        if (!standsAside(up))
            return up;
    // With no usable active window, as when another application is in front, the first visible
    // ordinary window serves.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && !standsAside(top))
            return top;
    return nullptr;
}
} // namespace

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
    // Guarded pointers already read null when destroyed is sent, so the new layout leaves the
    // toast out.
    connect(toast, &QObject::destroyed, this, [this] { layoutToasts(); });
    connect(toast, &ToastWindow::dismissed, this, [this](ToastWindow *gone) {
        m_toasts.removeAll(gone);
        layoutToasts();
    });
    // Sized and placed before it is shown, so it does not appear elsewhere first and then jump.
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

ToastWindow *ToastService::recordSaved(bool updated)
{
    return success(t("Success Proccess"), updated ? t("Record updated successfully") : t("New record created successfully"));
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
        // Deletion waits for the event loop, so a toast may be cleared while one of its own
        // signals is still being handled.
        if (toast)
            toast->deleteLater();
    }
    m_toasts.clear();
}

void ToastService::setPlacement(QObject *frame, Edge edge, bool smallScreen)
{
    m_frame = frame;
    m_edge = edge;
    m_smallScreen = smallScreen;
    layoutToasts();
}

// Gives one rectangle per size, in the same order, counting from the edge inwards. In an area 800
// high from 0, toasts 60 high stand at 20 and 90 from the top, or at 720 and 650 from the bottom.
QList<QRect> ToastService::place(const QRect &area, const QList<QSize> &sizes, bool rtl, Edge edge, bool smallScreen)
{
    constexpr int margin = 20;
    constexpr int gap = 10;
    QList<QRect> rects;
    // Top plus height, since QRect::bottom() is one less than the real edge.
    int y = edge == Edge::Top ? area.top() + margin : area.top() + area.height() - margin;
    for (const QSize &size : sizes) {
        int width = size.width();
        int x = 0;
        if (smallScreen) {
            // In a window 400 wide a toast takes 380 and starts 10 in.
            width = int(area.width() * 0.95);
            x = area.left() + (area.width() - width) / 2;
        } else {
            x = rtl ? area.left() + area.width() - margin - width : area.left() + margin;
        }
        if (edge == Edge::Top) {
            rects.append(QRect(x, y, width, size.height()));
            y += size.height() + gap;
        } else {
            // The newest toast stands nearest to the edge; older ones move up.
            rects.append(QRect(x, y - size.height(), width, size.height()));
            y -= size.height() + gap;
        }
    }
    return rects;
}

void ToastService::layoutToasts()
{
    QWidget *anchor = mainWindow(m_frame);
    // Without a main window the primary screen's free area is used, and a fixed rectangle if there
    // is no screen.
    const QRect area = anchor ? anchor->geometry()
                              : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                  : QRect(0, 0, 1280, 800));
    const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    QList<ToastWindow *> shown;
    QList<QSize> sizes;
    for (const auto &toast : m_toasts) {
        if (!toast)
            continue;
        shown.append(toast);
        // Wrapped texts need the height they take at the toast's fixed width, which the plain
        // size hint underestimates for long messages.
        const int height = toast->hasHeightForWidth() ? toast->heightForWidth(toast->width()) : toast->sizeHint().height();
        sizes.append(QSize(toast->width(), qMax(height, toast->sizeHint().height())));
    }
    // Bottom: the newest first, nearest the edge.
    if (edge() == Edge::Bottom) {
        // Both lists are turned round together, since the loop below matches toast and rectangle
        // by index.
        std::reverse(shown.begin(), shown.end());
        std::reverse(sizes.begin(), sizes.end());
    }
    const QList<QRect> rects = place(area, sizes, rtl, edge(), smallScreen());
    for (int i = 0; i < shown.size(); ++i) {
        // A toast has a fixed width, which resize alone could not change.
        if (smallScreen())
            shown.at(i)->setFixedWidth(rects.at(i).width());
        shown.at(i)->move(rects.at(i).topLeft());
        shown.at(i)->resize(shown.at(i)->width(), rects.at(i).height());
    }
}
