#pragma once

#include "app/shell/ui/ListPage.h"

class MasterDataStore;
class PageSession;
struct MasterDataEntity;
struct RouteLocation;

// The list page of any master-data entity, built from its descriptor: columns, the active
// and date filters, the row actions under the entity's rights and its dialogs.
class MasterDataPage : public ListPage
{
    Q_OBJECT

public:
    MasterDataPage(PageSession &session, const MasterDataEntity &entity, QWidget *parent = nullptr);

    MasterDataStore *entityStore() const;
    // The page of `entity` inside the dashboard frame.
    static QWidget *create(PageSession &session, const MasterDataEntity &entity, QWidget *parent);
    // The details dialog of a row.
    static DialogShow *showRecord(const MasterDataEntity &entity, const SqlRow &row, QWidget *parent);

private:
    QWidget *buildFilters(const MasterDataEntity &entity);
};
