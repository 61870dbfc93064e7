/*
 * Attaches a one-shot event filter to the page, logs after its first paint and then deletes
 * itself; as the page's child it also goes away with a page that was never painted.
 */
#include "app/shell/ui/root/FirstPaintProbe.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QTimer>
#include <QWidget>

Q_LOGGING_CATEGORY(lcStartup, "quvenda.startup", QtWarningMsg)

void FirstPaintProbe::watch(QWidget *page)
{
    static bool watched = false;
    // A null page or a disabled category leaves the flag unset, so a later call can still attach.
    if (watched || !page || !lcStartup().isInfoEnabled())
        return;
    watched = true;
    page->installEventFilter(new FirstPaintProbe(page));
}

bool FirstPaintProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // Posted: reported once the frame this paint belongs to is complete.
        QTimer::singleShot(0, this, [this] {
            qCInfo(lcStartup, "[startup] first page painted");
            deleteLater();
        });
    }
    return false;
}
