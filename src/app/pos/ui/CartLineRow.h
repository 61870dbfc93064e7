#pragma once

#include <QWidget>

class Cart;
class QLabel;
class QPushButton;
class QToolButton;
class QuantityStepper;
struct CartLine;

// One cart line: its number, the name (opens the line dialog), the price details, the
// quantity stepper, the line total and "Remove".
class CartLineRow : public QWidget
{
    Q_OBJECT
public:
    explicit CartLineRow(QWidget *parent = nullptr);

    void show(const Cart &cart, int index, bool showOfferName);
    int index() const { return m_index; }
    QuantityStepper *stepper() const { return m_stepper; }
    QPushButton *nameButton() const { return m_name; }

signals:
    void editRequested(int index);
    void removeRequested(int index);
    void quantityChanged(int index, double quantity);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_index = -1;
    QLabel *m_number;
    QPushButton *m_name;
    QLabel *m_details;
    QuantityStepper *m_stepper;
    QLabel *m_total;
    QToolButton *m_remove;
};
