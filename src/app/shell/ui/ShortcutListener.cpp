/*
 * Watches the key events of the whole application and turns those bound to an action into the
 * activated signal. A key usually comes first as ShortcutOverride and then as KeyPress, and
 * eventFilter asks actionFor both times: the first claims the key, the second runs the action.
 * actionFor calls the bindings source each time it gets that far, so changed bindings count from
 * the next key.
 */
#include "app/shell/ui/ShortcutListener.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

ShortcutListener::ShortcutListener(BindingsSource bindings, ActionFilter accepts, QWidget *scope, QObject *parent)
    : QObject(parent), m_bindings(std::move(bindings)), m_accepts(std::move(accepts)), m_scope(scope),
      m_hasScope(scope != nullptr)
{
    qApp->installEventFilter(this);
}

ShortcutListener::~ShortcutListener()
{
    // The application object may already be gone when a listener is destroyed late.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool ShortcutListener::isEditableFocus()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        return !line->isReadOnly();
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        return !text->isReadOnly();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        return !plain->isReadOnly();
    return qobject_cast<QAbstractSpinBox *>(focus) || qobject_cast<QComboBox *>(focus);
}

QString ShortcutListener::actionFor(QObject *receiver, int qtKey, Qt::KeyboardModifiers modifiers,
                                    const QString &text) const
{
    // m_hasScope remembers that a scope was given: once that widget is destroyed m_scope reads
    // null, and the listener must then fall silent instead of listening everywhere.
    if (m_hasScope) {
        auto *widget = qobject_cast<QWidget *>(receiver);
        if (!m_scope || !widget || widget->window() != m_scope->window() || !m_scope->isVisible())
            return {};
    }
    const QString combo = shortcuts::shortcutFromKey(qtKey, modifiers, text);
    if (combo.isEmpty())
        return {};
    const QString action = shortcuts::findShortcutAction(m_bindings ? m_bindings() : ShortcutBindings{}, combo);
    if (action.isEmpty() || (m_accepts && !m_accepts(action)))
        return {};
    // While the user edits, a bound key still goes to the field unless isAllowedShortcut lets its
    // combination through.
    if (isEditableFocus() && !shortcuts::isAllowedShortcut(combo))
        return {};
    return action;
}

bool ShortcutListener::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    // Only the first delivery counts: an unhandled key press travels up the parent chain
    // and passes the application's filters once for every widget on the way.
    if (!watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const QString action = actionFor(watched, key->key(), key->modifiers(), key->text());
    if (action.isEmpty())
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claim the key so that no menu or button shortcut takes it before the press arrives.
        event->accept();
        return true;
    }
    // A held key runs its action once; the repeats are consumed so that they do not reach the
    // focused widget.
    if (key->isAutoRepeat())
        return true;
    emit activated(action);
    return true;
}
