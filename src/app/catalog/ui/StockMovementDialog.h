#pragma once

#include "host/sql/SqlRow.h"

#include <QDialog>

#include <optional>

class FormDate;
class FormInput;
class FormNumber;
class FormSelect;
class FormTextarea;
class PageSession;
class QLabel;
class StockMovementStore;

// The stock entry form: a new stock-in or stock-out entry (for any product, or for a given
// one from "Manage Stock"), or the edit of a ledger row. The packing and expiry dates show
// only while the shop tracks expiry and the chosen product does. A failed save is shown in a
// plain alert box and the dialog stays open.
class StockMovementDialog : public QDialog
{
    Q_OBJECT
public:
    StockMovementDialog(PageSession &session, std::optional<SqlRow> movement = std::nullopt,
                        std::optional<SqlRow> product = std::nullopt, QWidget *parent = nullptr);

    bool isEditing() const { return m_movement.has_value(); }
    QString headerText() const;
    bool validate();
    // What Save does; an edit of a row that a document wrote asks first.
    void submit();

    FormSelect *productField() const { return m_product; }
    FormSelect *typeField() const { return m_type; }
    FormNumber *quantityField() const { return m_quantity; }
    FormDate *packingField() const { return m_packing; }
    FormDate *expiryField() const { return m_expiry; }
    bool datesShown() const;

signals:
    void saved();

private:
    void productChosen(const QVariantMap &record, bool recompute);
    void recomputeExpiry();
    void save();

    PageSession &m_session;
    StockMovementStore &m_store;
    std::optional<SqlRow> m_movement;
    std::optional<SqlRow> m_givenProduct;
    QVariantMap m_productRecord;
    FormSelect *m_product;
    FormSelect *m_type;
    FormNumber *m_quantity;
    FormDate *m_packing;
    FormDate *m_expiry;
    FormInput *m_reason;
    FormInput *m_reference;
    FormTextarea *m_notes;
    QWidget *m_dates;
};
