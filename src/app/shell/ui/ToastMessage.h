#pragma once

#include <QString>

enum class ToastSeverity { Success, Info, Warn, Error, Secondary };

struct ToastMessage
{
    ToastSeverity severity = ToastSeverity::Info;
    QString summary;
    QString detail;
    int lifeMs = 3000;   // 0 keeps the toast until it is closed
};
