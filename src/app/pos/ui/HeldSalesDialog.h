#pragma once

#include <QDialog>

class QVBoxLayout;
class TillSession;
struct HeldSale;

// "Held Sales": the parked carts with rename, resume and delete, and "Clear all".
class HeldSalesDialog : public QDialog
{
    Q_OBJECT
public:
    HeldSalesDialog(TillSession &till, QWidget *parent = nullptr);

    // The entry's title: its label, else its customer's name, else "Untitled sale".
    static QString titleOf(const HeldSale &held);
    // Starts the inline rename of one entry (tests and the pencil).
    void rename(const QString &id);

private:
    void reload();
    void resume(const QString &id);

    TillSession &m_till;
    QVBoxLayout *m_list;
    QString m_renaming;
};
