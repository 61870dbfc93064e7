#pragma once

#include "app/shell/ui/DialogShow.h"
#include "host/sql/SqlRow.h"

class PageSession;

// "Show Record" of a product: its fields in two columns, then its variants, pack units or
// combo components.
class ProductDetailsDialog : public DialogShow
{
    Q_OBJECT

public:
    ProductDetailsDialog(PageSession &session, const SqlRow &product, QWidget *parent = nullptr);
};
