#pragma once

#include <QObject>

// Installed on spin boxes: the whole content is selected when the field gets the focus, so
// the cashier types over it.
class SelectAllOnFocus : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
