#pragma once

#include <QWidget>

class Cart;
class ProductPictureCache;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QuantityStepper;
struct CartLineText;

// One cart line in one of two arrangements over the same children. As a table row: its
// number, the picture, the name (opens the line dialog) with its marks over the price
// details, the quantity stepper, the line total and "Remove". As a card: the picture, the
// name with its marks and "Remove", each detail group on a line of its own, then the stepper
// and the total on a row below.
class CartLineRow : public QWidget
{
    Q_OBJECT
public:
    enum class Arrangement { Table, Card };

    // The column heads "#", "Item", "Quantity", "Total" on the table rows' own columns, for
    // rows that stand `listMargin` pixels in from the heads' edges.
    static QWidget *createTableHead(int listMargin);

    explicit CartLineRow(ProductPictureCache &pictures, QWidget *parent = nullptr);

    void setArrangement(Arrangement arrangement);
    Arrangement arrangement() const { return m_arrangement; }
    // `image`: the product's picture as stored; empty shows the icon of the product's kind.
    void setLine(const Cart &cart, int index, const CartLineText &text, const QString &image);

    int index() const { return m_index; }
    QuantityStepper *stepper() const { return m_stepper; }
    QPushButton *nameButton() const { return m_name; }
    QLabel *priceMark() const { return m_priceMark; }
    QToolButton *hintButton() const { return m_hint; }
    QLabel *belowCostMark() const { return m_belowCost; }
    QLabel *details() const { return m_details; }
    QLabel *pictureLabel() const { return m_picture; }
    QLabel *totalLabel() const { return m_total; }
    // The product's own picture is shown (not the icon of its kind).
    bool showsPicture() const { return m_showsPicture; }
    // The small panel with the hint texts of the line's product.
    QWidget *openHints();

signals:
    void editRequested(int index);
    void removeRequested(int index);
    void quantityChanged(int index, double quantity);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void arrange();
    void refreshPicture();
    void fitName();
    void fitDetails();
    int pictureSide() const;

    ProductPictureCache &m_pictures;
    Arrangement m_arrangement = Arrangement::Table;
    int m_index = -1;
    qint64 m_productId = 0;
    QString m_kind = QStringLiteral("box");
    QString m_image;
    QString m_fullName;
    QStringList m_groups;
    QStringList m_hints;
    bool m_showsPicture = false;
    QLabel *m_number;
    QLabel *m_picture;
    QPushButton *m_name;
    QLabel *m_priceMark;
    QToolButton *m_hint;
    QLabel *m_belowCost;
    QLabel *m_details;
    QuantityStepper *m_stepper;
    QLabel *m_total;
    QToolButton *m_remove;
};
