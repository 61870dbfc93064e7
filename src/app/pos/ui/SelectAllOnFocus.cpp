/*
 * Selects a focused spin box's content once the focus event has been handled, unless the box is
 * destroyed first.
 */
#include "app/pos/ui/SelectAllOnFocus.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QTimer>

bool SelectAllOnFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(watched))
            QTimer::singleShot(0, spin, [spin] { spin->selectAll(); });
    return false;
}
