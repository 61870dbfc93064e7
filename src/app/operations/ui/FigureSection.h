#pragma once

#include <QFrame>

class QGridLayout;
class QLabel;

// A titled card of label/amount rows (the shift's figures), amounts on the reading end.
class FigureSection : public QFrame
{
    Q_OBJECT

public:
    FigureSection(const QString &title, QWidget *parent = nullptr);
    // Adds a row and returns its amount label; `strong` for the sum a reader looks for.
    QLabel *add(const QString &label, const QString &value, bool strong = false);
    int rowCount() const { return m_rows; }

private:
    QGridLayout *m_grid;
    int m_rows = 0;
};
