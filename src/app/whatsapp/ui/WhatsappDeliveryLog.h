#pragma once

#include <QWidget>

class DataTable;
class WhatsappStore;

// The delivery log of the WhatsApp page: every invoice message with its status, error and
// attempts, filtered by status and date, with Resend on each row.
class WhatsappDeliveryLog : public QWidget
{
    Q_OBJECT
public:
    WhatsappDeliveryLog(WhatsappStore &store, bool branchesOn, QWidget *parent = nullptr);

    DataTable *table() const { return m_table; }

private:
    void buildFilters();

    WhatsappStore &m_store;
    DataTable *m_table;
};
