#pragma once

#include "app/admin/InvoiceOptionsForm.h"

#include <QJsonArray>
#include <QWidget>

class FormSelect;
class FormTextarea;
class InvoiceSwitchCard;
class PageSession;
class QPushButton;
struct RouteLocation;

// "Print Settings": the paper design, the print mode with its printer (a system printer by
// name or a paired Bluetooth printer), the footer, and the four cards of switches. Nothing
// is written before Save.
class InvoiceOptionsPage : public QWidget
{
    Q_OBJECT
public:
    explicit InvoiceOptionsPage(PageSession &session, QWidget *parent = nullptr);

    InvoiceOptionsForm &form() { return m_form; }
    FormSelect *printerSelect() const { return m_printer; }
    FormSelect *bluetoothSelect() const { return m_bluetooth; }
    QList<InvoiceSwitchCard *> cards() const { return m_cards; }
    void listBluetooth();
    void save();

    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

private:
    void showPrinters(const QStringList &names);
    void showBluetooth();
    void showMode();

    PageSession &m_session;
    InvoiceOptionsForm m_form;
    QJsonArray m_devices;
    FormSelect *m_design;
    FormSelect *m_layout;
    FormSelect *m_mode;
    FormSelect *m_printer;
    FormSelect *m_bluetooth;
    QPushButton *m_refresh;
    QWidget *m_bluetoothRow;
    FormTextarea *m_footer;
    QList<InvoiceSwitchCard *> m_cards;
};
