#pragma once

#include <QDialog>
#include <QList>
#include <QVariantMap>

class PickerCard;
class QGridLayout;
class TillSession;

// The unit picker of a product with pack units: its base unit and active packs with their
// price, the units the stock still allows and the quantity in the cart. Choosing one adds it.
class ModernUnitPicker : public QDialog
{
    Q_OBJECT
public:
    ModernUnitPicker(TillSession &till, const QVariantMap &product, QWidget *parent = nullptr);

    const QList<QVariantMap> &units() const { return m_units; }
    QList<PickerCard *> cards() const { return m_cards; }
    void choose(int index);

signals:
    void selected();

private:
    void refresh();

    TillSession &m_till;
    QVariantMap m_product;
    QList<QVariantMap> m_units;
    QList<PickerCard *> m_cards;
};
