#pragma once

#include <QValidator>

class QLineEdit;

// Makes a line edit a search box: at most SearchText::MaxLength characters, control
// characters dropped whether typed or pasted (the text is cleaned before the box takes it,
// so no one listening ever sees the raw input).
class SearchInput : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    static void limit(QLineEdit *edit);

    State validate(QString &input, int &pos) const override;
};
