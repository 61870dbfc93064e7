#pragma once

#include <QList>
#include <QString>

// One switch of the printed-invoice options: its key in the group, its label, the caption
// key the user may replace (empty: none) and the setting that must be on for it to be shown
// (empty: always shown).
struct InvoiceOptionItem
{
    const char *key;
    const char *label;
    const char *captionKey;
    const char *shownWith;
};

// A card of switches: the JSON group ("fields", "info", "columns", "totals"), its title,
// subtitle and icon.
struct InvoiceOptionGroup
{
    const char *key;
    const char *title;
    const char *subtitle;
    const char *icon;
    QList<InvoiceOptionItem> items;
};
