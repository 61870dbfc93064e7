#pragma once

#include <QString>

// A print failure the user is told about (a toast): background print paths never throw to
// their caller.
struct PrintNotice
{
    enum class Severity { Warn, Error };

    Severity severity = Severity::Error;
    QString summary;   // translated
    QString detail;    // translated or the failure's own text
    int lifeMs = 10000;
};

#include <QMetaType>
Q_DECLARE_METATYPE(PrintNotice)
