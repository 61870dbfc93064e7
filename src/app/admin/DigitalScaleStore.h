#pragma once

#include "app/shell/ListStore.h"

class PageSession;

// The weighing scales of the active branch: the list (filters value_type and is_active),
// the writes with the form rules and the uniqueness of name and prefix within the branch,
// and the active scales that the till decodes scale labels with.
//
// Writes need digital_scales.create / .edit / .delete. A scale keeps the branch it was
// created in.
class DigitalScaleStore : public ListStore
{
    Q_OBJECT
public:
    explicit DigitalScaleStore(PageSession &session, QObject *parent = nullptr);

    // Throws AppError VALIDATION (the form rules, or "validate.unique" for a name or prefix
    // that another scale of the branch has), FORBIDDEN, or the database's error.
    qint64 createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id = std::nullopt) override;
    void destroy(const QVariant &id) override;

protected:
    void applyScope(QueryBuilder &query) const override;
    void applyFilters(QueryBuilder &query) const override;
    SqlRecord toRecord(const CheckedMap &form, bool creating) const override;

private:
    PageSession &m_session;
};
