#pragma once

#include "app/shell/ui/DialogForm.h"

class MasterDataStore;

// The create/edit dialog of any master-data entity, built from its descriptor: the name
// (checked for uniqueness 500 ms after the last key), the entity's own fields and the active
// state; a failed save shows in an alert box and the dialog stays open. The product form's
// "+" buttons open the same dialog.
class MasterDataDialog : public DialogForm
{
    Q_OBJECT

public:
    MasterDataDialog(MasterDataStore *store, const std::optional<SqlRow> &record, QWidget *parent = nullptr);

private:
    bool checkEntityRules();

    MasterDataStore *m_entityStore;
};
