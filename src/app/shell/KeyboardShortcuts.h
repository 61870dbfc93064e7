#pragma once

#include <QList>
#include <QPair>
#include <QString>

class QJsonObject;
class QKeyEvent;
class SettingStore;

// One action of the till that a key combination can run.
struct ShortcutAction
{
    const char *key;
    const char *icon;
    const char *title;   // message key
    const char *hint;    // message key
    const char *scope;   // "global" works on every page, "pos" on the till only
    const char *defaultCombo;
    const char *feature; // the setting switch the action needs, "" when it needs none
};

// The thirteen actions in their fixed order; the order decides which action wins a clash.
extern const QList<ShortcutAction> SHORTCUT_ACTIONS;

// Action key -> combination text, in catalogue order. The empty text means "no key".
using ShortcutBindings = QList<QPair<QString, QString>>;

namespace shortcuts {

// Combination texts use the key names a browser reports ("Enter", "Escape", "ArrowUp",
// "F1", "Space", one upper-case character otherwise) behind "Ctrl", "Alt", "Shift" in that
// order, so stored bindings stay readable and portable.
QString webKeyName(int qtKey, const QString &text = {});
QString shortcutFromKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text = {});
QString shortcutFromEvent(const QKeyEvent &event);

QString normalizeShortcut(const QString &text);
QString displayShortcut(const QString &text);
bool isAllowedShortcut(const QString &text);
// The first action (in the order of `bindings`) whose non-empty binding matches `text`;
// empty when nothing matches.
QString findShortcutAction(const ShortcutBindings &bindings, const QString &text);

// The effective bindings from the stored `keyboard_shortcuts` JSON: every catalogue action,
// the stored text where the object has the action (null counts as ""), else its default.
// Unreadable JSON counts as an empty object.
ShortcutBindings effectiveBindings(const QString &storedJson);
ShortcutBindings effectiveBindings(const QJsonObject &stored);
ShortcutBindings defaultBindings();
const ShortcutAction *actionByKey(const QString &key);

// The one rule for which actions a shop has switched on: the settings page asks it of the
// form being edited, the till's key listener and its list of keys of the stored settings.
QString actionFeature(const QString &action);
bool isAvailable(const SettingStore &settings, const QString &action);

} // namespace shortcuts
