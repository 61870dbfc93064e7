#pragma once

#include "app/shell/ui/FormInput.h"

// Password field with a show/hide toggle.
class FormPassword : public FormInput
{
    Q_OBJECT

public:
    explicit FormPassword(const QString &name, QWidget *parent = nullptr);
};
