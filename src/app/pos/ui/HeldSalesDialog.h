#pragma once

#include <QDialog>

class QVBoxLayout;
class TillSession;

// "Held Sales": the parked carts with resume and delete, and "Clear all".
class HeldSalesDialog : public QDialog
{
    Q_OBJECT
public:
    HeldSalesDialog(TillSession &till, QWidget *parent = nullptr);

private:
    void reload();
    void resume(const QString &id);

    TillSession &m_till;
    QVBoxLayout *m_list;
};
