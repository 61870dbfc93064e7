#pragma once

#include "host/sql/SqlRow.h"

#include <QDialog>

#include <functional>

class FormInput;
class FormNumber;
class FormSelect;
class PageSession;
class QPushButton;

// Creates or finds a contact from a document screen: a name and a mobile, and for a
// marketer the commission terms. Typing a mobile that belongs to a contact picks that
// contact at once (customers and suppliers by the normalised number, delivery agents and
// marketers by the exact mobile among those the screen has loaded). Save looks the mobile up
// again and otherwise creates the contact; an empty name with an unknown mobile is refused.
//
//   auto *panel = new QuickContactPanel(session, "customer", this);
//   connect(panel, &QuickContactPanel::chosen, this, [](const SqlRow &contact, bool isNew) { ... });
//   panel->open();
class QuickContactPanel : public QDialog
{
    Q_OBJECT

public:
    // Delivery agents and marketers the screen already holds (their mobiles are compared
    // while typing).
    using LoadedContacts = std::function<SqlRows()>;

    QuickContactPanel(PageSession &session, const QString &contactType, QWidget *parent = nullptr);

    void setLoadedContacts(LoadedContacts loaded) { m_loaded = std::move(loaded); }
    const QString &contactType() const { return m_type; }

    FormInput *nameField() const { return m_name; }
    FormInput *mobileField() const { return m_mobile; }
    FormSelect *commissionTypeField() const { return m_commissionType; }
    FormNumber *commissionValueField() const { return m_commissionValue; }
    QPushButton *saveButton() const { return m_save; }

    // The mobile as typed: picks a known contact when there is one.
    void mobileTyped(const QString &text);
    void save();

signals:
    // The contact to use on the document. `addToList` is true when the screen's own list
    // does not hold it yet (it was created, or found in the database but not loaded).
    void chosen(const SqlRow &contact, bool addToList);

private:
    std::optional<SqlRow> findLoaded(const QString &mobile) const;
    bool isLoaded(const QVariant &id) const;
    std::optional<SqlRow> lookUp(const QString &mobile) const;
    void choose(const SqlRow &contact, bool addToList);
    bool phoneNormalised() const;

    PageSession &m_session;
    QString m_type;
    LoadedContacts m_loaded;
    FormInput *m_name;
    FormInput *m_mobile;
    FormSelect *m_commissionType = nullptr;
    FormNumber *m_commissionValue = nullptr;
    QPushButton *m_save;
};
