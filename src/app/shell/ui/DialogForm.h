#pragma once

#include "app/shell/ui/FormField.h"
#include "host/sql/CheckedMap.h"
#include "host/sql/SqlRow.h"

#include <QDialog>
#include <QHash>
#include <QVariantMap>

#include <functional>
#include <optional>

class ListStore;
class QGridLayout;
class QLabel;
class QPushButton;
class QTimer;

// The create/edit dialog of an entity, bound to its ListStore:
//
//   auto *dialog = new DialogForm(store, record, this);     // record: std::nullopt to create
//   dialog->addField(new FormInput("name"))->setRequired(true);
//   dialog->addField(new FormInput("mobile"));
//   dialog->addField(new FormSwitch("is_active"));
//   dialog->setUnique("name");
//   dialog->setDefaults({{"is_active", 1}});
//   connect(dialog, &DialogForm::saved, ...);
//   dialog->open();
//
// Unique fields are checked 500 ms after the last keystroke (the record being edited left
// out); Save validates (required, unique), calls createOrUpdate and reports with a toast
// (or, for dialogs that ask for it, a plain alert box on failure).
class DialogForm : public QDialog
{
    Q_OBJECT

public:
    enum class FailureStyle { Toast, Alert };
    static constexpr int UniqueDelayMs = 500;

    DialogForm(ListStore *store, std::optional<SqlRow> record = std::nullopt, QWidget *parent = nullptr);

    // Adds a field to the two-column grid; `span` 2 takes the whole row.
    template <class Field>
    Field *addField(Field *field, int span = 1)
    {
        placeField(field, span);
        return field;
    }
    void addWidget(QWidget *widget, int span = 2);
    // A field shown inside `container` (a field with a button beside it): placed as the
    // container, read and validated as a field.
    void addFieldIn(FormField *field, QWidget *container, int span = 1);
    FormField *field(const QString &name) const;
    QList<FormField *> fields() const { return m_fields; }

    void setUnique(const QString &name);
    void setDefaults(const QVariantMap &defaults) { m_defaults = defaults; }
    void setFailureStyle(FailureStyle style) { m_failureStyle = style; }
    // An entity's own rules beyond required and unique: the message of each refused field
    // (first rule per field), run on Save after the common checks.
    void setRules(std::function<QHash<QString, QString>(const CheckedMap &form)> rules) { m_rules = std::move(rules); }
    // Turns the form record into the columns written (an image path into a stored file...).
    void setBeforeSave(std::function<CheckedMap(const CheckedMap &)> transform) { m_beforeSave = std::move(transform); }

    // An entity's own rules, run after the required and unique tests on Save; it marks the
    // fields it refuses and returns false to keep the dialog open.
    void setValidator(std::function<bool()> validator) { m_validator = std::move(validator); }
    bool isEditing() const { return m_record.has_value(); }
    const std::optional<SqlRow> &record() const { return m_record; }
    // The fields' values by field name, checked: a read of a name no field has is a fault.
    CheckedMap form() const;
    // Fills the fields from the record (or the defaults) and clears every error.
    void fill();
    bool validate();
    // What Save does.
    void submit();
    QPushButton *saveButton() const { return m_save; }

signals:
    void saved(qint64 id);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void placeField(FormField *field, int span);
    void checkUnique(const QString &name);

    ListStore *m_store;
    std::optional<SqlRow> m_record;
    QVariantMap m_defaults;
    QList<FormField *> m_fields;
    QHash<QString, QTimer *> m_uniqueTimers;
    QHash<QString, bool> m_uniqueFailed;
    FailureStyle m_failureStyle = FailureStyle::Toast;
    std::function<CheckedMap(const CheckedMap &)> m_beforeSave;
    std::function<bool()> m_validator;
    std::function<QHash<QString, QString>(const CheckedMap &)> m_rules;
    QGridLayout *m_grid;
    int m_row = 0;
    int m_col = 0;
    int m_columns = 2;
    bool m_filled = false;
    QPushButton *m_save;
    QPushButton *m_cancel;
};
