#pragma once

#include "app/shell/KeyboardShortcuts.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Application-wide key listener: installed on the application object, it sees a key press
// before the focused widget does, so F-keys and Ctrl/Alt combinations work inside text
// fields while plain keys still type. A bound action runs only when `accepts` says so (the
// scope and the feature switches) and the key press is then consumed.
class ShortcutListener : public QObject
{
    Q_OBJECT

public:
    using BindingsSource = std::function<ShortcutBindings()>;
    using ActionFilter = std::function<bool(const QString &action)>;

    // `scope` limits the listener to key presses aimed at that widget's window (the till
    // ignores keys typed into a dialog above it); null listens everywhere.
    ShortcutListener(BindingsSource bindings, ActionFilter accepts, QWidget *scope = nullptr,
                     QObject *parent = nullptr);
    ~ShortcutListener() override;

    // The action a key press would run now, or empty.
    QString actionFor(QObject *receiver, int qtKey, Qt::KeyboardModifiers modifiers, const QString &text) const;

    static bool isEditableFocus();

signals:
    void activated(const QString &action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BindingsSource m_bindings;
    ActionFilter m_accepts;
    QPointer<QWidget> m_scope;
    bool m_hasScope = false;
};
