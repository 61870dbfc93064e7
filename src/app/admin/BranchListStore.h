#pragma once

#include "app/shell/ListStore.h"

class PageSession;

// The branches page's list over `branches` (keyword on the name or the code, the active
// and date filters), whose writes go through the session's branch store: its rights, its
// stocking of limited products in a new branch and its deletion rules.
class BranchListStore : public ListStore
{
    Q_OBJECT
public:
    explicit BranchListStore(PageSession &session, QObject *parent = nullptr);

    qint64 createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id = std::nullopt) override;
    void destroy(const QVariant &id) override;

private:
    void reloadQuietly();

    PageSession &m_session;
};
