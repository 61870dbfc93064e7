#pragma once

#include "app/offers/ui/OfferProductLookup.h"
#include "host/sql/SqlRow.h"

#include <QDialog>
#include <QList>
#include <QTimer>

#include <functional>

class OfferStore;

// What a record's product assignment reads and writes, and the line that introduces it (a
// message key with {codes}); the offers and the installment plans share the dialog.
struct ProductAssignment
{
    std::function<SqlRows()> load;
    std::function<void(const QList<qint64> &ids)> save;
    QString intro;
};
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

// "Assign Products": the offer's products as chips, a search over top-level products with a
// check box each (chosen products stay chosen while other results show), and Save, which
// replaces the offer's products in one go.
class AssignProductsDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int SearchDelayMs = 300;

    AssignProductsDialog(OfferStore &store, OfferProductLookup products, const SqlRow &offer, QWidget *parent = nullptr);
    AssignProductsDialog(ProductAssignment assignment, OfferProductLookup products, const SqlRow &record,
                         QWidget *parent = nullptr);

    QList<qint64> selectedIds() const;
    QLineEdit *searchBox() const { return m_search; }
    // Runs the search for the box's text now.
    void search();
    // Checks or unchecks a product of the results (as a click would).
    void setChosen(const SqlRow &product, bool chosen);
    const SqlRows &results() const { return m_results; }
    void save();

signals:
    void saved(qint64 offerId);

private:
    void refreshSelected();
    void refreshResults();
    QString codesText(const SqlRow &product) const;

    ProductAssignment m_assignment;
    OfferProductLookup m_products;
    qint64 m_offerId;
    bool m_barcode = false;
    bool m_sku = false;
    SqlRows m_selected;
    SqlRows m_results;
    QTimer m_timer;
    QLineEdit *m_search;
    QLabel *m_selectedTitle;
    QWidget *m_chips;
    QVBoxLayout *m_resultList;
    QLabel *m_state;
};
