#pragma once

#include "app/shell/ui/DataTableColumn.h"

#include <QHash>
#include <QTimer>
#include <QWidget>

class DataTableModel;
class ListStore;
class Paginator;
class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class QVBoxLayout;

// The paged table of a list page, bound to a ListStore:
//
//   auto *table = new DataTable(store);
//   table->addNameColumn(t("Name"));
//   table->addColumn(t("Mobile"), "mobile");
//   table->addActiveColumn();
//   table->addShowAction(...); table->addEditAction(...); table->addDeleteAction();
//   table->addNewButton([this] { openDialog({}); }, can("contacts.create"));
//   table->mount();                       // resetTableData, resetFilters, paginate
//
// The keyword box loads page 1 500 ms after the last keystroke, a scan loads at once, any
// filter change loads page 1, and paging loads the page asked for. A failed load shows
// the error in an alert box and keeps the previous rows.
class DataTable : public QWidget
{
    Q_OBJECT

public:
    static constexpr int SearchDelayMs = 500;

    explicit DataTable(ListStore *store, QWidget *parent = nullptr);

    ListStore *store() const { return m_store; }

    DataTable &addColumn(const QString &title, const QString &field);
    DataTable &addColumn(const QString &title, std::function<QVariant(const SqlRow &)> value,
                         DataTableColumn::Kind kind = DataTableColumn::Kind::Text);
    DataTable &addColumn(const DataTableColumn &column);
    // The row's name as a split button with the row actions.
    DataTable &addNameColumn(const QString &title, const QString &field = QStringLiteral("name"));
    // The same button with a 30-pixel round picture before the name: the image file that
    // `avatar` gives for the row, or a placeholder with the text `placeholder` gives.
    DataTable &addAvatarNameColumn(const QString &title, std::function<QString(const SqlRow &)> avatar,
                                   std::function<QString(const SqlRow &)> placeholder,
                                   const QString &field = QStringLiteral("name"));
    DataTable &addActiveColumn(const QString &title = {}, const QString &field = QStringLiteral("is_active"));

    void addRowAction(const RowAction &action);
    // A row action whose label follows the row ("Mark as Free" / "Mark as Busy").
    void setRowActionLabel(const QString &id, std::function<QString(const SqlRow &)> label);
    void addShowAction(std::function<void(const SqlRow &)> run, std::function<bool(const SqlRow &)> enabled = {});
    void addEditAction(std::function<void(const SqlRow &)> run, std::function<bool(const SqlRow &)> enabled = {});
    void addPrintAction(std::function<void(const SqlRow &)> run, std::function<bool(const SqlRow &)> enabled = {});
    // "Delete Record": asks in the "Danger Zone", then destroys the row through the store
    // and reports with a toast.
    void addDeleteAction(std::function<bool(const SqlRow &)> enabled = {});
    // Runs the delete of a row without the question (after the user accepted it).
    void deleteRow(const SqlRow &row);

    // The header's actions slot.
    void addHeaderWidget(QWidget *widget);
    // "Add New"; disabled without the create right (or guard it with can(button, ...)).
    QPushButton *addNewButton(std::function<void()> onClick, bool allowed = true);
    // The filters slot under the header.
    void setFiltersWidget(QWidget *widget);
    // A row under the rows, above the paginator (totals).
    void setFooterWidget(QWidget *widget);

    // The list page's mount: resetTableData, resetFilters, then a load.
    void mount();
    // A reset load goes to page 1 and sets `first` back to 0.
    void load(bool reset);
    // A code from the camera: into the keyword and loaded at once.
    void applyScan(const QString &code);

    bool isLoading() const { return m_loading; }
    // The bar over the rows, for a store that reads on a worker and tells when it starts.
    void setLoading(bool loading);
    QTableView *view() const { return m_view; }
    DataTableModel *model() const { return m_model; }
    QLineEdit *searchBox() const { return m_search; }
    Paginator *paginator() const { return m_paginator; }
    QLabel *emptyLabel() const { return m_empty; }
    // The menu of a row's actions (what a click on its name opens): the entries the row
    // offers (RowAction::visible), each enabled by its rule.
    QMenu *actionMenu(int row);
    const QList<RowAction> &rowActions() const { return m_actions; }

signals:
    void loaded();
    void loadFailed(const QString &message);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshRows();
    void refreshColumns();
    void updateScanVisibility();

    ListStore *m_store;
    QList<DataTableColumn> m_columns;
    QList<RowAction> m_actions;
    QHash<QString, std::function<QString(const SqlRow &)>> m_actionLabels;
    DataTableModel *m_model;
    QTableView *m_view;
    QLineEdit *m_search = nullptr;
    QAction *m_scanAction = nullptr;
    // What a phone's frame leaves on each side of the page.
    static constexpr int PhoneMargin = 20;
    void stackHeaderActions();
    bool m_small = false;

    QHBoxLayout *m_header;
    QHBoxLayout *m_headerActions;
    QVBoxLayout *m_column;
    QWidget *m_filters = nullptr;
    QProgressBar *m_bar;
    QLabel *m_empty;
    Paginator *m_paginator;
    QTimer m_searchTimer;
    bool m_loading = false;
    bool m_inLoad = false;
};
