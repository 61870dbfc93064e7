#pragma once

#include <QVariant>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// Base of every form field: the label above the editor (the given label, or the translated
// title-cased field name, with " *" when required) and the small error text under it while
// the field is marked invalid. A field edits the entry `name` of its dialog's form record.
class FormField : public QWidget
{
    Q_OBJECT

public:
    explicit FormField(const QString &name, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    // The visible title of the field without the required mark.
    QString title() const;
    void setLabel(const QString &label);
    bool isRequired() const { return m_required; }
    void setRequired(bool required);

    virtual QVariant value() const = 0;
    virtual void setValue(const QVariant &value) = 0;
    // Null, or text that is blank after trimming.
    virtual bool isEmptyValue() const;

    void setError(const QString &message);
    void clearError();
    bool isInvalid() const { return m_invalid; }
    QString errorMessage() const;

    // "tax_number" -> "Tax Number".
    static QString titleCase(const QString &name);

signals:
    // Sent on every change, by the user or by setValue.
    void valueChanged(const QVariant &value);
    // Sent only when the user edits the field.
    void edited();

protected:
    void setEditor(QWidget *editor);
    QVBoxLayout *fieldLayout() const { return m_layout; }
    void refreshLabel();

private:
    QString m_name;
    QString m_label;
    bool m_required = false;
    bool m_invalid = false;
    QVBoxLayout *m_layout;
    QLabel *m_labelWidget;
    QLabel *m_errorWidget;
};
