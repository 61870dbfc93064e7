#pragma once

#include <QDialog>

class QLineEdit;

// "Hold sale": an optional reference for the parked cart.
class HoldSaleDialog : public QDialog
{
    Q_OBJECT
public:
    explicit HoldSaleDialog(QWidget *parent = nullptr, const QString &label = {});
    QLineEdit *labelField() const { return m_label; }

signals:
    void held(const QString &label);

private:
    QLineEdit *m_label;
};
