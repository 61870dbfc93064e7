#pragma once

#include "app/data/QueryBuilder.h"
#include "app/operations/ListState.h"
#include "host/sql/CheckedMap.h"
#include "host/sql/SqlRow.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class PageSession;


struct ContactImportSkip
{
    int rowNumber = 0;
    QString reason;
};

struct ContactImportResult
{
    int inserted = 0;
    QList<ContactImportSkip> skipped;
};

// Customers, suppliers, delivery agents, marketers and partners: one store over `contacts`
// that a page first confines to a type; every read, number and uniqueness test then stays
// within it. Numbers are the largest of the type plus one, allocated inside the insert's
// transaction. Changing the opening balance moves the balance by the difference.
class ContactStore : public QObject
{
    Q_OBJECT
public:
    ContactStore(PageSession &session, QObject *parent = nullptr);

    void setContactType(const QString &type);
    const QString &contactType() const { return m_type; }

    ListState &list() { return m_list; }
    void resetTableData();
    void resetFilters();
    void paginate();

    // `form` holds the form's values by column name. Creates when `existing` is none, else
    // updates it; returns the contact's id.
    qint64 createOrUpdate(const CheckedMap &form, const std::optional<SqlRow> &existing = std::nullopt);
    // Spreadsheet rows (each with "__rowNumber"); a row that fails is skipped and reported,
    // and gives its number to the next row. `reloadList` reloads the store's page afterwards;
    // a sheet import's own store object, called a slice at a time, need not.
    ContactImportResult bulkImport(const QList<QVariantMap> &rows, bool reloadList = true);
    void destroy(const QVariant &id);
    // True when no other contact of the type has `value` in `field`; while editing, the
    // contact's own current value (`currentValue`) always passes.
    bool isUnique(const QString &field, const QVariant &value, const QString &keyColumn = {},
                  const QVariant &currentValue = {}) const;

    // A contact of the type; needs the type's `.view` right.
    std::optional<SqlRow> find(const QVariant &id) const;

signals:
    void changed();

private:
    SqlRecord composeRecord(const CheckedMap &form, const QString &now) const;
    // The opening balance a composed record holds.
    static double openingOf(const SqlRecord &record);
    void requireType() const;
    void requirePermission(const char *action) const;

    PageSession &m_session;
    QString m_type;
    ListState m_list;
};
