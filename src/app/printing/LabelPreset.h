#pragma once

#include <QList>
#include <QString>

// A label size: a roll of one label a page, or the A4 sheet of three columns.
struct LabelPreset
{
    QString id;
    QString title;     // translation key
    bool sheet = false;
    double widthMm = 0;
    double heightMm = 0;

    static const QList<LabelPreset> &LABEL_PRESETS();
};

// The preset of `id`; any other id reads as the first ("roll_38x25").
const LabelPreset &findLabelPreset(const QString &id);
