#pragma once

#include <QValidator>

// What a number field lets the user type or paste: digits, one decimal point with at most
// `decimals` digits after it, a leading minus when negatives are allowed, and no figure beyond
// `maximum` in magnitude, so the field holds what the stores accept and no more.
class FigureValidator : public QValidator
{
    Q_OBJECT

public:
    FigureValidator(int decimals, bool allowNegative, double maximum, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    void setMaximum(double maximum) { m_maximum = maximum; }
    double maximum() const { return m_maximum; }

private:
    int m_decimals;
    bool m_allowNegative;
    double m_maximum;
};
