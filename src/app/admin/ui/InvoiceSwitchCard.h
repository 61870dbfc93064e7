#pragma once

#include "app/admin/InvoiceOptionsForm.h"

#include <QWidget>

class QCheckBox;

// One card of printed-invoice switches: its "All" box over the shown items and a box per
// shown item; an item with a caption shows, while on, a field for the user's own caption.
class InvoiceSwitchCard : public QWidget
{
    Q_OBJECT
public:
    InvoiceSwitchCard(InvoiceOptionsForm &form, const InvoiceOptionGroup &group, InvoiceOptionsForm::SettingOn settingOn,
                      QWidget *parent = nullptr);

    QCheckBox *allBox() const { return m_all; }
    QCheckBox *box(const QString &item) const;
    // Brings every box and caption field in step with the form.
    void refresh();

signals:
    // The user changed a caption: cards that share it refresh.
    void captionEdited();

private:
    struct Row
    {
        InvoiceOptionItem item;
        QCheckBox *box;
        QWidget *label;
        QWidget *caption;
    };

    InvoiceOptionsForm &m_form;
    const InvoiceOptionGroup &m_group;
    InvoiceOptionsForm::SettingOn m_settingOn;
    QCheckBox *m_all;
    QList<Row> m_rows;
};
