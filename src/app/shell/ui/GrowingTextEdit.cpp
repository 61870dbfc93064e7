/*
 * A text edit whose size hint follows its line count. Each text change first cuts the text to the
 * limit and then asks the layout to read the hint again.
 */
#include "app/shell/ui/GrowingTextEdit.h"

#include <QTextBlock>
#include <QTextDocument>

GrowingTextEdit::GrowingTextEdit(int rows, int maxLength, QWidget *parent)
    : QPlainTextEdit(parent), m_rows(qMax(1, rows)), m_maxLength(maxLength)
{
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        enforceLimit();
        updateGeometry();
    });
}

int GrowingTextEdit::lineHeight() const
{
    return fontMetrics().lineSpacing();
}

QSize GrowingTextEdit::sizeHint() const
{
    // A plain text document measures its height in lines, not pixels. With three rows, one line
    // still gives 3, five give 5 and twenty give 14, after which the text scrolls.
    const int lines = qBound(m_rows, int(document()->size().height()), 14);
    const int frame = 2 * frameWidth() + contentsMargins().top() + contentsMargins().bottom() + 16;
    return {QPlainTextEdit::sizeHint().width(), lines * lineHeight() + frame};
}

QSize GrowingTextEdit::minimumSizeHint() const
{
    return {80, sizeHint().height()};
}

void GrowingTextEdit::enforceLimit()
{
    if (m_maxLength <= 0)
        return;
    const QString text = toPlainText();
    if (text.size() <= m_maxLength)
        return;
    QTextCursor cursor = textCursor();
    // setPlainText moves the cursor to the start, so its place is kept here: with a limit of 5,
    // typing X into "abcde" after "ab" leaves "abXcd" and the cursor at 3.
    const int position = qMin(cursor.position(), m_maxLength);
    setPlainText(text.left(m_maxLength));   // re-enters once, within the limit
    cursor = textCursor();
    cursor.setPosition(position);
    setTextCursor(cursor);
}
