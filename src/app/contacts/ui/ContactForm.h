#pragma once

#include "host/sql/CheckedMap.h"
#include "host/sql/SqlRow.h"

#include <QDialog>
#include <QHash>

#include <optional>

class ContactStore;
class FormField;
class PageSession;
class QPushButton;
class QTimer;

// The create/edit dialog of a contact of the store's current type. Mobile, phone and e-mail
// are tested for uniqueness within the type 500 ms after typing; a failed save is shown in
// an alert box and the dialog keeps its values.
class ContactForm : public QDialog
{
    Q_OBJECT

public:
    ContactForm(PageSession &session, std::optional<SqlRow> contact = std::nullopt, QWidget *parent = nullptr);

    FormField *field(const QString &name) const { return m_fields.value(name); }
    CheckedMap values() const;
    bool validate();
    void submit();
    // Runs the pending uniqueness test of a field now (tests, and Save).
    void checkUnique(const QString &name);

signals:
    void saved(qint64 id);

private:
    void addField(FormField *field, int span = 1);
    void fill();

    PageSession &m_session;
    ContactStore &m_store;
    std::optional<SqlRow> m_contact;
    QHash<QString, FormField *> m_fields;
    QHash<QString, bool> m_uniqueFailed;
    QHash<QString, QTimer *> m_timers;
    class QGridLayout *m_grid = nullptr;
    int m_row = 0;
    int m_column = 0;
    int m_columns = 2;
    QPushButton *m_save = nullptr;
};
