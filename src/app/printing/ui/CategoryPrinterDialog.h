#pragma once

#include "app/shell/ui/DialogForm.h"

class CategoryPrinterListStore;
class QLabel;

// The link of one system printer to product categories: the printer (the listed printers,
// the record's own first when the system no longer lists it), the categories as chips (those
// of the branch's other printers held back), and the state.
class CategoryPrinterDialog : public DialogForm
{
    Q_OBJECT
public:
    CategoryPrinterDialog(CategoryPrinterListStore &store, const std::optional<SqlRow> &record, QWidget *parent = nullptr);

    void showPrinters(const QStringList &names);
    QLabel *noPrintersLabel() const { return m_noPrinters; }

private:
    CategoryPrinterListStore &m_printers;
    QLabel *m_noPrinters;
};
