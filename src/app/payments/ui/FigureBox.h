#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// A small framed figure: a caption over a bold amount, tinted when `accent` is valid (the
// figure the user should read first: what is due, what is unpaid).
class FigureBox : public QWidget
{
    Q_OBJECT

public:
    FigureBox(const QString &caption, const QColor &accent = {}, QWidget *parent = nullptr);

    void setValue(const QString &text);
    QString value() const;

private:
    QLabel *m_value;
};
