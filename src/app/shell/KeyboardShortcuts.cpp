/*
 * Turns key presses and stored text into one standard shortcut text and finds the action bound to
 * it. Events go through shortcutFromKey() and webKeyName(), typed or stored text through
 * normalizeShortcut(), and both end in join(), so equal shortcuts can be compared as plain
 * strings. effectiveBindings() lays the stored choices over the defaults of the action table, and
 * isAvailable() checks the setting an action depends on.
 */
#include "app/shell/KeyboardShortcuts.h"

#include "app/shell/SettingStore.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStringList>

// The first text of a row is the key under which a user's choice is stored, so renaming it drops
// that choice. The last text names the setting that must be on; empty means no condition. Default
// combinations are unique and already in normalized form, and row order is the order in which
// bindings are searched.
const QList<ShortcutAction> SHORTCUT_ACTIONS = {
    {"price_check", "pi pi-qrcode", "Price Checker", "Open the full-screen price checker from any screen", "global",
     "F1", "allow_barcode_scan"},
    {"focus_search", "pi pi-search", "Focus Search", "Move the cursor to the product search box", "pos", "F2", ""},
    {"new_customer", "pi pi-user-plus", "Add Customer", "Open the quick add-customer dialog", "pos", "F3", ""},
    {"clear_cart", "pi pi-trash", "Clear Cart", "Empty the current cart (asks to confirm)", "pos", "F4", ""},
    {"hold_sale", "pi pi-pause", "Hold Sale", "Suspend the current sale to resume later", "pos", "F6", ""},
    {"held_sales", "pi pi-list", "Held Sales", "Open the list of suspended sales", "pos", "F7", ""},
    {"recent_invoices", "pi pi-print", "Recent Invoices", "Open recent invoices to reprint", "pos", "F8", ""},
    {"print_last_invoice", "pi pi-print", "Print Last Invoice", "Reprint the most recently created invoice", "pos",
     "Ctrl+Enter", ""},
    {"manage_tables", "pi pi-th-large", "Manage tables", "Open the tables floor manager", "pos", "Ctrl+Shift+M",
     "allow_tables"},
    {"pay_cash", "pi pi-money-bill", "Pay Cash", "Complete the sale paying by cash", "pos", "F9", "allow_payment_cash"},
    {"pay_card", "pi pi-credit-card", "Pay Card", "Complete the sale paying by card", "pos", "F10",
     "allow_payment_card"},
    {"pay_transfer", "pi pi-arrow-right-arrow-left", "Pay Transfer", "Complete the sale paying by bank transfer", "pos",
     "F11", "allow_payment_transfer"},
    {"pay_deferred", "pi pi-clock", "Pay Deferred", "Complete the sale as deferred (pay later)", "pos", "Ctrl+D",
     "allow_payment_deferred"},
};

namespace shortcuts {

namespace {

// Return and the keypad's Enter share one name, so a shortcut works with both. Qt reports
// Shift+Tab as Backtab; naming it Tab gives "Shift+Tab".
const QHash<int, QString> &namedKeys()
{
    static const QHash<int, QString> names = {
        {Qt::Key_Return, "Enter"},         {Qt::Key_Enter, "Enter"},          {Qt::Key_Escape, "Escape"},
        {Qt::Key_Tab, "Tab"},              {Qt::Key_Backtab, "Tab"},          {Qt::Key_Backspace, "Backspace"},
        {Qt::Key_Delete, "Delete"},        {Qt::Key_Insert, "Insert"},        {Qt::Key_Home, "Home"},
        {Qt::Key_End, "End"},              {Qt::Key_PageUp, "PageUp"},        {Qt::Key_PageDown, "PageDown"},
        {Qt::Key_Up, "ArrowUp"},           {Qt::Key_Down, "ArrowDown"},       {Qt::Key_Left, "ArrowLeft"},
        {Qt::Key_Right, "ArrowRight"},     {Qt::Key_Space, "Space"},          {Qt::Key_Control, "Control"},
        {Qt::Key_Alt, "Alt"},              {Qt::Key_Shift, "Shift"},          {Qt::Key_Meta, "Meta"},
        {Qt::Key_AltGr, "AltGraph"},       {Qt::Key_Super_L, "OS"},           {Qt::Key_Super_R, "OS"},
        {Qt::Key_CapsLock, "CapsLock"},    {Qt::Key_NumLock, "NumLock"},      {Qt::Key_ScrollLock, "ScrollLock"},
        {Qt::Key_Pause, "Pause"},          {Qt::Key_Print, "PrintScreen"},    {Qt::Key_Menu, "ContextMenu"},
    };
    return names;
}

bool isModifierName(const QString &key)
{
    static const QStringList modifiers = {"Control", "Alt", "Shift", "Meta", "OS", "AltGraph"};
    return modifiers.contains(key);
}

struct Parsed
{
    bool ctrl = false, alt = false, shift = false;
    QString key;
};

// Splits a shortcut text into modifiers and key, in whatever order they are written. Command and
// Meta count as Ctrl. Single characters are upper-cased and longer names keep their case; with
// several keys the last one wins. "shift + cmd + d" gives ctrl, shift and "D".
Parsed parse(const QString &text)
{
    Parsed parsed;
    const QStringList parts = text.split(QLatin1Char('+'));
    for (const QString &raw : parts) {
        const QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        const QString lower = part.toLower();
        if (lower == "ctrl" || lower == "control" || lower == "cmd" || lower == "command" || lower == "meta")
            parsed.ctrl = true;
        else if (lower == "alt" || lower == "option")
            parsed.alt = true;
        else if (lower == "shift")
            parsed.shift = true;
        else
            parsed.key = part.size() == 1 ? part.toUpper() : part;
    }
    return parsed;
}

// The fixed order Ctrl, Alt, Shift, key is what makes string comparison work. Callers check first
// that the key is not empty.
QString join(bool ctrl, bool alt, bool shift, const QString &key)
{
    QStringList parts;
    if (ctrl)
        parts << QStringLiteral("Ctrl");
    if (alt)
        parts << QStringLiteral("Alt");
    if (shift)
        parts << QStringLiteral("Shift");
    parts << key;
    return parts.join(QLatin1Char('+'));
}

} // namespace

QString webKeyName(int qtKey, const QString &text)
{
    // Qt numbers the function keys consecutively, so the distance from Key_F1 plus one is the
    // number: Key_F1 + 4 gives "F5".
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        return QStringLiteral("F%1").arg(qtKey - Qt::Key_F1 + 1);
    const auto named = namedKeys().constFind(qtKey);
    if (named != namedKeys().constEnd())
        return *named;
    // Printable keys: Qt's key code is the (upper-case) character itself, which also holds
    // when Ctrl turns the event's text into a control character.
    if (qtKey > 0x20 && qtKey < 0x110000 && !(qtKey & 0x01000000)) {
        // The condition above leaves out Qt's special keys, whose codes carry the bit 0x01000000
        // and are not characters. Key_D is 0x44 and gives "D".
        const QString character = QString::fromUcs4(reinterpret_cast<const char32_t *>(&qtKey), 1);
        if (character.at(0).isPrint())
            return character.toUpper();
    }
    // Last resort for codes that gave no printable character: the text of the event, when it is a
    // single printable character.
    if (text.size() == 1 && text.at(0).isPrint())
        return text == QLatin1String(" ") ? QStringLiteral("Space") : text.toUpper();
    return {};
}

QString shortcutFromKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text)
{
    const QString key = webKeyName(qtKey, text);
    // Pressing Ctrl on the way to Ctrl+D sends an event of its own, which must not count as a
    // shortcut.
    if (key.isEmpty() || isModifierName(key))
        return {};
    // Meta is folded into Ctrl just as parse() does, or a recorded shortcut and a typed one would
    // differ. Other modifiers, such as the keypad flag, are ignored.
    return join(modifiers & (Qt::ControlModifier | Qt::MetaModifier), modifiers & Qt::AltModifier,
                modifiers & Qt::ShiftModifier, key);
}

QString shortcutFromEvent(const QKeyEvent &event)
{
    return shortcutFromKey(event.key(), event.modifiers(), event.text());
}

QString normalizeShortcut(const QString &text)
{
    if (text.isEmpty())
        return {};
    const Parsed parsed = parse(text);
    // Modifiers without a key are no shortcut. Normalizing a result again leaves it unchanged.
    if (parsed.key.isEmpty())
        return {};
    return join(parsed.ctrl, parsed.alt, parsed.shift, parsed.key);
}

QString displayShortcut(const QString &text)
{
    return normalizeShortcut(text).split(QLatin1Char('+'), Qt::SkipEmptyParts).join(QStringLiteral(" + "));
}

bool isAllowedShortcut(const QString &text)
{
    const QString normalized = normalizeShortcut(text);
    if (normalized.isEmpty())
        return false;
    // The text is parsed again to get at its parts; being normalized and not empty, it has a key.
    const Parsed parsed = parse(normalized);
    // Without Ctrl or Alt, just function keys pass, since ordinary typing produces the rest.
    // "Shift+A" is refused, "Shift+F2" is allowed, because Shift is not looked at.
    if (parsed.ctrl || parsed.alt)
        return true;
    static const QRegularExpression functionKey(QStringLiteral("^F\\d{1,2}$"));
    return functionKey.match(parsed.key).hasMatch();
}

QString findShortcutAction(const ShortcutBindings &bindings, const QString &text)
{
    const QString wanted = normalizeShortcut(text);
    if (wanted.isEmpty())
        return {};
    // Both sides are normalized, so a stored "ctrl+shift+m" matches a pressed Ctrl+Shift+M. If two
    // actions share a combination, the first in the list wins; an empty one never matches.
    for (const auto &[action, combo] : bindings) {
        if (!combo.isEmpty() && normalizeShortcut(combo) == wanted)
            return action;
    }
    return {};
}

ShortcutBindings defaultBindings()
{
    ShortcutBindings bindings;
    for (const ShortcutAction &action : SHORTCUT_ACTIONS)
        bindings.append({QString::fromLatin1(action.key), QString::fromLatin1(action.defaultCombo)});
    return bindings;
}

ShortcutBindings effectiveBindings(const QString &storedJson)
{
    // Text that is empty, malformed or not a JSON object gives an empty object, and with it the
    // defaults.
    return effectiveBindings(QJsonDocument::fromJson(storedJson.toUtf8()).object());
}

ShortcutBindings effectiveBindings(const QJsonObject &stored)
{
    ShortcutBindings bindings;
    // Walks the table and not the stored object, so unknown stored keys are ignored and each
    // action appears once. Presence decides, not content: a stored "" leaves the action without a
    // shortcut, while a missing key brings back the default.
    for (const ShortcutAction &action : SHORTCUT_ACTIONS) {
        const QString key = QString::fromLatin1(action.key);
        if (stored.contains(key))
            bindings.append({key, stored.value(key).toString()});   // null and non-texts give ""
        else
            bindings.append({key, QString::fromLatin1(action.defaultCombo)});
    }
    return bindings;
}

// The pointer leads into the constant table; an unknown key gives null.
const ShortcutAction *actionByKey(const QString &key)
{
    for (const ShortcutAction &action : SHORTCUT_ACTIONS) {
        if (key == QLatin1String(action.key))
            return &action;
    }
    return nullptr;
}

QString actionFeature(const QString &action)
{
    const ShortcutAction *known = actionByKey(action);
    // An unknown action gets the same empty text as one without a condition, so isAvailable()
    // answers true for both.
    return known ? QString::fromLatin1(known->feature) : QString();
}

bool isAvailable(const SettingStore &settings, const QString &action)
{
    const QString feature = actionFeature(action);
    return feature.isEmpty() || settings.value(feature).toBool();
}

} // namespace shortcuts
