#pragma once

#include "host/sql/SqlRow.h"

#include <QPushButton>

#include <optional>

class PageSession;
class StockMovementDialog;

// The buttons that open the stock entry form: "Add New" (a new entry for any product),
// "Manage Stock" (a new entry for the given product, from the products page) and "Edit" (the
// given ledger row). Each is disabled without its stock_movements right.
class StockMovementButton : public QPushButton
{
    Q_OBJECT
public:
    enum class Trigger { AddNew, ManageStock, Edit };

    // `row`: the product for ManageStock, the movement for Edit, unused for AddNew.
    StockMovementButton(PageSession &session, Trigger trigger, std::optional<SqlRow> row = std::nullopt,
                        QWidget *parent = nullptr);

    StockMovementDialog *openDialog();

signals:
    void saved();

private:
    PageSession &m_session;
    Trigger m_trigger;
    std::optional<SqlRow> m_row;
};
