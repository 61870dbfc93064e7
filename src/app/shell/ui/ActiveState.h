#pragma once

#include <QLabel>

// A tag: "Active" in the success colour when the value is 1 (number or text), otherwise
// "Not Active" in the danger colour.
class ActiveState : public QLabel
{
    Q_OBJECT

public:
    explicit ActiveState(const QVariant &value = {}, QWidget *parent = nullptr);
    void setValue(const QVariant &value);
    static bool isActive(const QVariant &value);
    static QString label(const QVariant &value);
};
