#pragma once

#include "app/contacts/AccountStatement.h"
#include "app/shell/ListStore.h"

// The account statement's rows for the kit's table, paged in memory: the "Previous
// Balance" row first, then the statement's rows. Nothing here reads the database.
class StatementListStore : public ListStore
{
    Q_OBJECT

public:
    explicit StatementListStore(QObject *parent = nullptr);

    // Holds `statement`'s rows from the first page on (the next paginate shows them); none
    // clears them.
    void setStatement(const std::optional<AccountStatement> &statement);
    qsizetype rowCount() const { return m_all.size(); }

protected:
    void loadPage() override;

private:
    SqlRows m_all;
};
