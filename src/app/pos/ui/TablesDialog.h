#pragma once

#include <QDialog>

class QGridLayout;
class TillSession;

// "Tables": one tile per active table; a tap switches it between available and busy.
class TablesDialog : public QDialog
{
    Q_OBJECT
public:
    TablesDialog(TillSession &till, QWidget *parent = nullptr);
    // Switches the table at `index` of the till's list.
    void toggle(int index);

private:
    void reload();

    TillSession &m_till;
    QGridLayout *m_grid;
};
