#pragma once

#include <QPlainTextEdit>

// A plain text area of at least `rows` lines that grows with its text and refuses text
// beyond `maxLength` characters (0: no limit).
class GrowingTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit GrowingTextEdit(int rows, int maxLength = 0, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void enforceLimit();
    int lineHeight() const;

    int m_rows;
    int m_maxLength;
};
