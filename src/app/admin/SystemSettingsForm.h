#pragma once

#include "app/shell/CatalogPreviewSource.h"
#include "app/shell/KeyboardShortcuts.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class PageSession;
class SettingStore;

// The private copy that the system settings page edits: one value per key (booleans as
// bool), the twelve number prefixes, the padding, the thirteen shortcut bindings and the
// eleven catalogue options. It decides what the page shows (sections, conditional fields,
// shortcut actions, catalogue options), finds clashes and search results, and saves every
// key at once. Nothing reaches the store before save().
class SystemSettingsForm
{
public:
    // What the page knows about where it runs and who uses it.
    struct Context
    {
        bool smallScreen = false;
        bool canListBackups = false;
        bool whatsappSupported = false;
    };

    // What a save did, for the steps that follow the commit.
    struct Outcome
    {
        bool refused = false;        // a shortcut clash: nothing written
        bool whatsappChanged = false;
        bool whatsappOn = false;
        bool mapChanged = false;
        bool reloadMap = false;      // the map changed and a key-provider map was drawn
    };

    struct SearchResult
    {
        QString cardId;   // "set-<key>", "set-prefix_<kind>", "set-shortcut_<action>"
        QString section;
        QString title;    // translated
    };

    struct CatalogOption
    {
        const char *key;
        const char *title;
    };
    // The eleven options in the page's order.
    static const QList<CatalogOption> &CATALOG_OPTIONS();

    void load(const SettingStore &settings, const Context &context);
    const Context &context() const { return m_context; }

    QVariant value(const QString &key) const { return m_values.value(key); }
    bool isOn(const QString &key) const { return m_values.value(key).toBool(); }
    void setValue(const QString &key, const QVariant &value) { m_values.insert(key, value); }

    // --- what is shown ----------------------------------------------------------------
    QStringList sectionsShown() const;
    // `tab` when it is a section shown, else "general".
    QString initialSection(const QString &tab) const;
    // Whether a setting's card shows under the form's current values.
    bool isShown(const QString &key) const;
    // Both codes are off, so the price checker has nothing to scan.
    bool needsScanCode() const { return !isOn(QStringLiteral("allow_barcode")) && !isOn(QStringLiteral("allow_sku")); }

    // --- numbering --------------------------------------------------------------------
    QString prefix(const QString &kind) const { return m_prefixes.value(kind).toString(); }
    void setPrefix(const QString &kind, const QString &text) { m_prefixes.insert(kind, text); }
    int padStart() const { return m_padStart; }
    void setPadStart(int pad) { m_padStart = pad; }
    // "5 · 00007".
    static QString paddingLabel(int pad);
    // The typed prefix before the padded 7 ("INV-00007").
    QString prefixSample(const QString &kind) const;

    // --- shortcuts --------------------------------------------------------------------
    const ShortcutBindings &bindings() const { return m_bindings; }
    QString binding(const QString &action) const;
    // Stores the combination; returns the other shown action that already has it (empty
    // when none). The binding stays all the same.
    QString setBinding(const QString &action, const QString &combo);
    void resetBinding(const QString &action);
    bool differsFromDefault(const QString &action) const;
    QStringList shownActions() const;
    // The shown actions whose binding another shown action shares.
    QSet<QString> clashingActions() const;

    // --- catalogue --------------------------------------------------------------------
    QString catalogDesign() const { return m_values.value(QStringLiteral("catalog_design")).toString(); }
    QJsonObject catalogOptions() const { return m_catalogOptions; }
    bool catalogOption(const QString &key) const { return m_catalogOptions.value(key).toBool(); }
    void setCatalogOption(const QString &key, bool on) { m_catalogOptions.insert(key, on); }
    bool isCatalogOptionShown(const QString &key) const;
    QJsonObject effectiveCatalogOptions() const;
    CatalogPreviewSource::Request previewRequest() const;

    // --- search -----------------------------------------------------------------------
    QList<SearchResult> search(const QString &text) const;

    // --- saving -----------------------------------------------------------------------
    // Every key the save writes, in its order, as the store receives them.
    QList<QPair<QString, QVariant>> entriesToWrite(const SettingStore &settings) const;
    // Refuses a clash; otherwise writes every key in one transaction (throws on failure,
    // leaving the store as it was).
    Outcome save(SettingStore &settings) const;
    // After the commit: WhatsApp boots or shuts down when its reading changed, then the
    // automatic backup check runs once. Failures are ignored.
    static void afterCommit(PageSession &session, const Outcome &outcome);

    // Retention and retry counts as saved: whole numbers within the field's range, an empty
    // or non-numeric entry becoming the default.
    static int countFrom(const QVariant &typed, int fallback, int maximum);

private:
    Context m_context;
    QHash<QString, QVariant> m_values;
    QJsonObject m_prefixes;
    int m_padStart = 5;
    ShortcutBindings m_bindings;
    QJsonObject m_catalogOptions;
    bool m_storedRepresentatives = false;
};
