#pragma once

#include "app/shell/ListStore.h"

#include <QStringList>

class PageSession;

// The expense categories: a name unique without regard to case (the database refuses a
// clash even when the form's test did not run) and an active flag. Deleting a category
// leaves its expenses without one (the schema's ON DELETE SET NULL).
class ExpenseCategoryStore : public ListStore
{
    Q_OBJECT

public:
    explicit ExpenseCategoryStore(PageSession &session, QObject *parent = nullptr);

    qint64 createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id = std::nullopt) override;
    void destroy(const QVariant &id) override;
    // Whether any category exists at all, active or not.
    bool hasAny() const;
    // Inserts the names not yet present (trimmed, blanks and repeats dropped, compared
    // without regard to case) in one statement; returns how many went in.
    int seedDefaults(const QStringList &names);

    // The message keys of the default categories, in their shown order.
    static QStringList defaultCategoryKeys();
    // Those keys in the interface language of this moment.
    static QStringList defaultCategoryNames();

protected:
    SqlRecord toRecord(const CheckedMap &form, bool creating) const override;

private:
    void requirePermission(const char *permission) const;

    PageSession &m_session;
};
