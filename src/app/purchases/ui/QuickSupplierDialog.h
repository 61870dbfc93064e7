#pragma once

#include "host/sql/SqlRow.h"

#include <QDialog>

class FormInput;
class PageSession;

// "Add Supplier" from the purchase form: a mobile that already belongs to a supplier picks
// that supplier as it is typed; otherwise Save (or Enter) creates one with the name.
class QuickSupplierDialog : public QDialog
{
    Q_OBJECT

public:
    QuickSupplierDialog(PageSession &session, QWidget *parent = nullptr);

    FormInput *mobileField() const { return m_mobile; }
    FormInput *nameField() const { return m_name; }
    void submit();

signals:
    void chosen(const SqlRow &supplier);

private:
    bool pickExisting();

    PageSession &m_session;
    FormInput *m_mobile;
    FormInput *m_name;
};
