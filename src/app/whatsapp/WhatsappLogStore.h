#pragma once

#include "app/shell/ListStore.h"

class BranchStore;
class SettingStore;

// The message log (`whatsapp_messages`) as its page lists it: each row with the sale's
// invoice number and total, the customer's names and the branch's name. Filters: the
// keyword (invoice number, customer, business name or phone), "status" and "date_range";
// with branches on, only the active branch's rows.
class WhatsappLogStore : public ListStore
{
    Q_OBJECT
public:
    WhatsappLogStore(const SettingStore &settings, const BranchStore &branches, QObject *parent = nullptr);

    // Whether the log was loaded at least once (sends refresh it only then).
    bool isLoaded() const { return total().has_value(); }

protected:
    QueryBuilder baseQuery() const override;
    void applyScope(QueryBuilder &query) const override;
    void applyFilters(QueryBuilder &query) const override;

private:
    const SettingStore &m_settings;
    const BranchStore &m_branches;
};
