#pragma once

#include "app/shell/ListStore.h"

// The restaurant's tables: free or busy, active or not; they belong to no branch. The till
// picks one for a sale and checkout marks it busy; nothing frees a table by itself.
class TableStore : public ListStore
{
    Q_OBJECT

public:
    explicit TableStore(QObject *parent = nullptr);
    // A store for the session's pickers (session.store<TableStore>()).
    template <class Session>
    TableStore(Session &, QObject *parent) : TableStore(parent)
    {
    }

    // "busy" when asked for "busy", else "free".
    static QString normalStatus(const QVariant &status);

    // Writes the status (and updated_at), merges it into the shown row and returns it.
    // The tables page needs tables.edit; the till's own toggle needs only pos.use.
    QString setStatus(const QVariant &id, const QVariant &status);
    QString setTillStatus(const QVariant &id, const QVariant &status);
    qint64 createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id = std::nullopt) override;
    // The sales of the table keep everything but their table.
    void destroy(const QVariant &id) override;

protected:
    void applyFilters(QueryBuilder &query) const override;
    SqlRecord toRecord(const CheckedMap &form, bool creating) const override;

private:
    QString writeStatus(const QVariant &id, const QVariant &status);
};
