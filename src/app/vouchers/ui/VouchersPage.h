#pragma once

#include "app/shell/ui/ListPage.h"

class PageSession;
class PrintDispatch;
class QDialog;
class VoucherStore;
struct RouteLocation;

// `vouchers.index`: receipt and payment vouchers with their filters; a voucher is shown,
// printed, edited or cancelled from its row.
class VouchersPage : public ListPage
{
    Q_OBJECT

public:
    VouchersPage(PageSession &session, QWidget *parent = nullptr);
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);

    VoucherStore &vouchers() const;
    QDialog *openForm(const std::optional<SqlRow> &voucher = std::nullopt);
    QDialog *openDetails(const SqlRow &voucher);
    QDialog *openCancel(const SqlRow &voucher);
    // `dispatch` for tests; the session's own route when null.
    void print(const SqlRow &voucher, PrintDispatch *dispatch = nullptr);

    // Cells shared with the details dialog.
    static QString numberText(const SqlRow &voucher);
    static QString contactText(const SqlRow &voucher);
    static QString typeText(const SqlRow &voucher);

private:
    void buildColumns();
    void buildFilters();

    PageSession &m_session;
};
