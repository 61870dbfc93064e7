#pragma once

#include "app/pos/VariantChoice.h"

#include <QDialog>
#include <QList>

#include <memory>

class PickerCard;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TillSession;

// The variant picker of a variation parent: cards of its variants ("single") or one row of
// value chips per attribute ("groups"). Adding a variant puts it in the cart.
class ModernVariantPicker : public QDialog
{
    Q_OBJECT
public:
    ModernVariantPicker(TillSession &till, const SaleProduct &parent, QWidget *parentWidget = nullptr);

    const QList<SaleProduct> &variants() const { return m_variants; }
    QList<PickerCard *> cards() const { return m_cards; }
    VariantChoice *choice() const { return m_choice.get(); }
    // Adds one of the variant; nothing for a stock-kept variant at 0 or below.
    bool add(const std::optional<SaleProduct> &variant);

signals:
    void selected();

private:
    void buildGroups(QVBoxLayout *body);
    void refresh();
    void describe(PickerCard *card, const SaleProduct &variant) const;

    TillSession &m_till;
    SaleProduct m_parent;
    QList<SaleProduct> m_variants;
    QList<PickerCard *> m_cards;
    std::unique_ptr<VariantChoice> m_choice;
    QList<QPair<QPair<qint64, qint64>, QPushButton *>> m_chips;
    PickerCard *m_chosenCard = nullptr;
    QLabel *m_chosenNote = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_removeButton = nullptr;
};
