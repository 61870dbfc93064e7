#pragma once

#include "app/shell/BusinessCategory.h"

class SettingStore;

// The four presets offered at onboarding, as data, and their writer.
class BusinessPresets
{
public:
    // restaurant, supermarket, electronics, general, in the order offered.
    static const QList<BusinessCategory> &all();
    // The active ones.
    static QList<BusinessCategory> offered();
    static const BusinessCategory *find(const QString &key);

    // Writes a preset through the settings store, one key after the other: every `system`
    // entry in order, `invoice_design`, the merged `invoice_options`, `business_category`,
    // and `onboarded` = "true". The first failure stops it (what was written stays) and is
    // thrown.
    static void apply(SettingStore &settings, const BusinessCategory &preset);
};
