#pragma once

#include <QPushButton>

class QLabel;

// A choice card of the variant and unit pickers: title, a line under it, the price (with a
// struck list price), a stock tag and the quantity already in the cart.
class PickerCard : public QPushButton
{
    Q_OBJECT
public:
    explicit PickerCard(QWidget *parent = nullptr);

    void setTexts(const QString &title, const QString &subtitle);
    void setPrice(const QString &price, const QString &struck = {});
    // Empty hides the tag.
    void setStock(const QString &text, const QColor &color);
    void setInCart(double quantity);

private:
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_price;
    QLabel *m_struck;
    QLabel *m_stock;
    QLabel *m_inCart;
};
