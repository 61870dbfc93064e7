#pragma once

#include <QObject>

// A wheel turned over a choice or a spin box the user has not clicked into scrolls the form
// around it instead of changing it: rolling down a long form must never turn a plan's months
// into years on the way. A box takes the wheel once it has the focus (clicked or tabbed into);
// a box outside any scroll area then ignores the wheel until it has it.
class WheelGuard : public QObject
{
    Q_OBJECT
public:
    // Once per application, before the forms are made: boxes made earlier keep Qt's own rule.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
