/*
 * Holds the label sizes in one list built on first use and finds a size by its id, handing out
 * references that last for the program's run.
 */
#include "app/printing/LabelPreset.h"

const QList<LabelPreset> &LabelPreset::LABEL_PRESETS()
{
    static const QList<LabelPreset> presets{
        {QStringLiteral("roll_38x25"), QStringLiteral("Roll 38 × 25 mm"), false, 38, 25},
        {QStringLiteral("roll_50x25"), QStringLiteral("Roll 50 × 25 mm"), false, 50, 25},
        {QStringLiteral("roll_58x40"), QStringLiteral("Roll 58 × 40 mm"), false, 58, 40},
        {QStringLiteral("a4_24"), QStringLiteral("A4 Sheet (24 labels)"), true, 70, 37},
    };
    return presets;
}

const LabelPreset &findLabelPreset(const QString &id)
{
    for (const LabelPreset &preset : LabelPreset::LABEL_PRESETS()) {
        if (preset.id == id)
            return preset;
    }
    // The list must not be empty, and its first entry is the fallback.
    return LabelPreset::LABEL_PRESETS().first();
}
