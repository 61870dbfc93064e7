#pragma once

#include "app/printing/CategoryPrinterStore.h"
#include "app/shell/ListStore.h"

#include <QHash>

// The category printers page's list over `category_printers` of the active branch (keyword
// on the printer name, the active filter), whose writes go through CategoryPrinterStore
// (its rights and rules). Each row gets `category_names`, the names of its categories that
// exist, joined by an Arabic comma.
class CategoryPrinterListStore : public ListStore
{
    Q_OBJECT
public:
    explicit CategoryPrinterListStore(PageSession &session, QObject *parent = nullptr);

    CategoryPrinterStore &links() { return m_links; }
    // The text of a row's categories ("-" handled by the caller).
    QString categoryNames(const SqlRow &row) const;
    // id and name of the active categories, by name.
    SqlRows activeCategories() const;

    // The form: printer_name, category_ids (a list of ids), is_active.
    qint64 createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id = std::nullopt) override;
    void destroy(const QVariant &id) override;

protected:
    void applyScope(QueryBuilder &query) const override;

private:
    void refreshNames();
    void reloadQuietly();

    PageSession &m_session;
    CategoryPrinterStore m_links;
    QHash<qint64, QString> m_names;
};
