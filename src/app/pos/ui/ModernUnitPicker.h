#pragma once

#include "app/pos/SaleProduct.h"
#include "app/pos/SaleUnitOption.h"

#include <QDialog>
#include <QList>

class PickerCard;
class QGridLayout;
class TillSession;

// The unit picker of a product with pack units: its base unit and active packs with their
// price, the units the stock still allows and the quantity in the cart. Choosing one adds it.
class ModernUnitPicker : public QDialog
{
    Q_OBJECT
public:
    ModernUnitPicker(TillSession &till, const SaleProduct &product, QWidget *parent = nullptr);

    const QList<SaleUnitOption> &units() const { return m_units; }
    QList<PickerCard *> cards() const { return m_cards; }
    void choose(int index);

signals:
    void selected();

private:
    void refresh();

    TillSession &m_till;
    SaleProduct m_product;
    QList<SaleUnitOption> m_units;
    QList<PickerCard *> m_cards;
};
