#pragma once

#include <QWidget>

class QLabel;

// One option of a select's drop-down with a second line: the label and, in small grey text
// under it, its detail (a contact's mobile), so two contacts of one name are told apart.
class SelectOptionRow : public QWidget
{
    Q_OBJECT

public:
    SelectOptionRow(const QString &label, const QString &detail, QWidget *parent = nullptr);

    QLabel *labelLine() const { return m_label; }
    QLabel *detailLine() const { return m_detail; }

private:
    QLabel *m_label;
    QLabel *m_detail;
};
