#include "app/shell/ui/ScannerKeyGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

ScannerKeyGuard::ScannerKeyGuard(QWidget *dialog) : QObject(dialog), m_dialog(dialog)
{
    qApp->installEventFilter(this);
}

void ScannerKeyGuard::install(QWidget *dialog)
{
    if (!dialog->findChild<ScannerKeyGuard *>(QString(), Qt::FindDirectChildrenOnly))
        new ScannerKeyGuard(dialog);
}

bool ScannerKeyGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const quint64 stamp = key->timestamp();
    // A synthesised event has no time stamp: nothing to measure.
    if (stamp == 0)
        return false;
    // An unhandled press passes the application's filters once per widget up the parent
    // chain; it is one press.
    if (stamp == m_lastStamp && key->key() == m_lastKey)
        return m_lastSwallowed;
    const bool quick = m_lastStamp != 0 && stamp >= m_lastStamp && stamp - m_lastStamp <= MAX_GAP_MS;
    const bool press = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
    const bool inDialog = m_dialog && m_dialog->isVisible() && static_cast<QWidget *>(watched)->window() == m_dialog;
    m_lastSwallowed = press && inDialog && quick && m_burst >= MIN_BURST;
    m_burst = quick ? m_burst + 1 : 1;
    if (press)
        m_burst = 0;
    m_lastStamp = stamp;
    m_lastKey = key->key();
    return m_lastSwallowed;
}
