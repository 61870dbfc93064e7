#pragma once

#include <QMetaType>
#include <QString>

// A toast the WhatsApp store asks for (its sends run in the background of the till).
struct WhatsappNotice
{
    enum class Severity { Success, Warn, Error };

    Severity severity = Severity::Success;
    QString summary;   // translated
    QString detail;    // translated
    int lifeMs = 4000;
};

Q_DECLARE_METATYPE(WhatsappNotice)
