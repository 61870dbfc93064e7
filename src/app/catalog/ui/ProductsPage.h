#pragma once

#include "app/shell/ui/ListPage.h"

#include <functional>

class PageSession;
class ProductFormDialog;
class ProductStore;
class StockMovementDialog;
struct RouteLocation;

// products.index: the catalogue of the active branch with its filters, prices after offers
// and stock, hosting the product form, the details dialog and the stock entry form.
class ProductsPage : public ListPage
{
    Q_OBJECT

public:
    using ToolbarExtension = std::function<QWidget *(PageSession &session, ProductsPage &page)>;

    ProductsPage(PageSession &session, QWidget *parent = nullptr);
    static QWidget *create(PageSession &session, const RouteLocation &location, QWidget *parent);
    // The spreadsheet menu of the toolbar comes from the subsystem that owns import and export.
    static void setToolbarExtension(ToolbarExtension extension);

    ProductStore &productStore() const { return m_store; }
    ProductFormDialog *openProductForm(const std::optional<SqlRow> &product = std::nullopt);
    DialogShow *openDetails(const SqlRow &product);
    StockMovementDialog *openStock(const SqlRow &product);
    void deleteProduct(const SqlRow &product);
    // "This product cannot be deleted because it is linked to {reasons}." for the in-use error.
    static QString deleteFailureText(const std::exception &error);

private:
    QWidget *buildFilters();

    PageSession &m_session;
    ProductStore &m_store;
};
