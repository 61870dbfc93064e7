#pragma once

#include <QPushButton>
#include <QVariant>

class QDialog;

// The note of a document: an outlined button with a green dot while a note is set; a
// click opens the "Note" dialog (a growing text area limited to `maxLength` characters,
// with a counter; Ctrl+Enter saves). Save sends the trimmed text, or null when blank.
class NoteButton : public QPushButton
{
    Q_OBJECT

public:
    explicit NoteButton(QWidget *parent = nullptr);

    // Text or null.
    QVariant value() const { return m_value; }
    void setValue(const QVariant &value);
    void setLabel(const QString &label);
    void setPlaceholder(const QString &text) { m_placeholder = text; }
    void setMaxLength(int maxLength) { m_maxLength = maxLength; }
    int maxLength() const { return m_maxLength; }
    bool hasNote() const;

    // Opens the editor (what a click does); the dialog is returned for callers and tests.
    QDialog *openEditor();

    // The stored form of an edited text: trimmed, or null when nothing is left.
    static QVariant storedNote(const QString &text);

signals:
    void valueChanged(const QVariant &value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariant m_value;
    QString m_label;
    QString m_placeholder;
    int m_maxLength = 500;
};
