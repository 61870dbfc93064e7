#include "app/shell/ui/WheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QWheelEvent>

namespace {

bool isBox(QObject *object) { return qobject_cast<QComboBox *>(object) || qobject_cast<QAbstractSpinBox *>(object); }

} // namespace

void WheelGuard::install()
{
    static QPointer<WheelGuard> guard;
    if (guard)
        return;
    guard = new WheelGuard(qApp);
    qApp->installEventFilter(guard);
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish && isBox(watched)) {
        // Qt gives the wheel's widget the focus before the widget sees the wheel: a box that
        // takes the focus only from a click or Tab is one the wheel can be kept from.
        auto *box = static_cast<QWidget *>(watched);
        if (box->focusPolicy() == Qt::WheelFocus)
            box->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (event->type() != QEvent::Wheel || !isBox(watched))
        return false;
    auto *box = static_cast<QWidget *>(watched);
    if (box->hasFocus())
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    for (QWidget *above = box->parentWidget(); above; above = above->isWindow() ? nullptr : above->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(above);
        if (!area)
            continue;
        QWidget *viewport = area->viewport();
        QWheelEvent scroll(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
                           wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                           wheel->source());
        QCoreApplication::sendEvent(viewport, &scroll);
        break;
    }
    return true;
}
