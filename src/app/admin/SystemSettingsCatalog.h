#pragma once

#include <QList>
#include <QString>

// What the system settings page shows: its ten sections in navigation order and, for each,
// the settings it holds with their titles and hints (message keys). The page, its search and
// the headless form read this one table.
class SystemSettingsCatalog
{
public:
    struct Section
    {
        const char *key;
        const char *title;
        const char *icon;
    };

    enum class Kind { Switch, Choice, Field };

    struct Entry
    {
        const char *key;
        const char *section;
        const char *title;
        const char *hint;
        const char *icon;
        Kind kind;
        bool perBranch;
    };

    struct Prefix
    {
        const char *kind;
        const char *title;
        const char *hint;
    };

    static const QList<Section> &sections();
    static const Section *section(const QString &key);
    // Every setting in the order each section shows them (prefixes, padding and shortcuts
    // are listed apart).
    static const QList<Entry> &entries();
    static const Entry *entry(const QString &key);
    static QList<Entry> entriesOf(const QString &section);
    // The twelve document kinds of `number_prefixes`, in the page's order.
    static const QList<Prefix> &prefixes();
};
