#pragma once

#include <QString>

class QBoxLayout;
class QPushButton;

// The foot of the kit's date pickers: "Clear" on the start side and "Apply" on the end side,
// named "<prefix>Clear" and "<prefix>Apply" so that each picker's keys can be found.
struct PickerFooter
{
    QPushButton *clear = nullptr;
    QPushButton *apply = nullptr;

    // Adds the row at the end of the picker's `column`.
    static PickerFooter addTo(QBoxLayout *column, const QString &namePrefix);
};
