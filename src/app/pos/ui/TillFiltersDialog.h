#pragma once

#include <QDialog>

class PageSession;
class TillProductStore;

// "Filters" of the till grid: category, brand and warranty (when their features are on)
// and offers; "Clear" empties them, "Done" closes.
class TillFiltersDialog : public QDialog
{
    Q_OBJECT
public:
    TillFiltersDialog(PageSession &session, TillProductStore &store, QWidget *parent = nullptr);
};
