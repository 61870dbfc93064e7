#pragma once

#include "app/rules/FieldError.h"

#include <QHash>

class DialogForm;

// Turns the refusals of a form's rules into the messages a dialog shows under its fields,
// each naming the field by its own title; the first refusal of a field wins.
class DialogRules
{
public:
    static QHash<QString, QString> messages(const DialogForm &dialog, const FieldErrors &errors);
};
