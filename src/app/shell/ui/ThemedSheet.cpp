/*
 * Keeps a widget's style sheet in step with the theme by running its build function again after
 * palette changes. The object lives as a child of the widget, which is also how apply finds it
 * again.
 */
#include "app/shell/ui/ThemedSheet.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

ThemedSheet::ThemedSheet(QWidget *widget, std::function<QString()> build)
    : QObject(widget), m_widget(widget), m_build(std::move(build))
{
    widget->installEventFilter(this);
}

void ThemedSheet::apply(QWidget *widget, std::function<QString()> build)
{
    // A second call swaps the build function of the existing child, so two of them never compete
    // for one sheet.
    if (auto *known = widget->findChild<ThemedSheet *>(QString(), Qt::FindDirectChildrenOnly)) {
        known->m_build = std::move(build);
        known->refresh();
        return;
    }
    (new ThemedSheet(widget, std::move(build)))->refresh();
}

void ThemedSheet::refresh()
{
    const QString sheet = m_build();
    // Setting a sheet can itself change the palette and lead back here; skipping an equal sheet
    // ends that round.
    if (sheet != m_widget->styleSheet())
        m_widget->setStyleSheet(sheet);
}

bool ThemedSheet::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The theme sets the application's palette, then its sheet: built once both are in.
    if (watched == m_widget && (type == QEvent::ApplicationPaletteChange || type == QEvent::PaletteChange) && !m_queued) {
        m_queued = true;
        QTimer::singleShot(0, this, [this] {
            m_queued = false;
            refresh();
        });
    }
    return QObject::eventFilter(watched, event);
}
