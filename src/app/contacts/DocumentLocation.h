#pragma once

#include <QVariant>

// The location columns written on a sale or a sales return; four nulls when nothing applies.
struct DocumentLocation
{
    QVariant latitude;
    QVariant longitude;
    QVariant accuracy;
    QVariant source;
};
