#pragma once

#include "app/catalog/MasterDataEntity.h"
#include "app/shell/ListStore.h"

class PageSession;

// The list store of one master-data entity, configured by its descriptor: paging with the
// keyword, is_active and date_range, uniqueness, active rows for pickers, and the writes of
// its dialog. Writes check the entity's rights and run in one transaction (an attribute with
// its values); the page's rows change only after the commit.
class MasterDataStore : public ListStore
{
    Q_OBJECT

public:
    MasterDataStore(PageSession &session, const MasterDataEntity &entity, QObject *parent = nullptr);

    const MasterDataEntity &entity() const { return m_entity; }

    qint64 createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id = std::nullopt) override;
    void destroy(const QVariant &id) override;

    // Variation attributes: the attribute's values by id.
    static SqlRows loadValues(qint64 attributeId);
    // Values {id or none, value, is_active}: blank ones dropped, stored ones not listed deleted,
    // listed ones updated, new ones inserted. Needs variation_attributes.edit.
    static void syncValues(qint64 attributeId, const QVariantList &values, const QString &now);

    // The stored columns of a form record, by field kind.
    SqlRecord toRecord(const CheckedMap &form, bool creating) const override;

protected:
    QueryBuilder baseQuery() const override;

private:
    void requirePermission(const QString &action) const;
    static void writeValues(qint64 attributeId, const QVariantList &values, const QString &now);

    PageSession &m_session;
    MasterDataEntity m_entity;
};
