#pragma once

#include "host/sql/SqlRow.h"

#include <QWidget>

#include <functional>
#include <optional>

class DataTable;
class DialogForm;
class DialogShow;
class ListStore;
class QLabel;
class QVBoxLayout;
class SettingStore;

// The frame of every entity list page: the title, the DataTable of the entity's ListStore
// and the common row actions wired to the entity's dialogs. A page only names its columns
// and builds its dialogs:
//
//   UnitsPage::UnitsPage(QWidget *parent) : ListPage(t("Units"), new UnitStore, parent)
//   {
//       table()->addNameColumn(t("Name")).addColumn(t("Short Name"), "short_name").addActiveColumn();
//       setFormFactory([this](const std::optional<SqlRow> &record, QWidget *parent) {
//           auto *dialog = new DialogForm(store(), record, parent);
//           dialog->addField(new FormInput("name"))->setRequired(true);
//           dialog->addField(new FormSwitch("is_active"));
//           dialog->setUnique("name");
//           dialog->setDefaults({{"is_active", 1}});
//           return dialog;
//       });
//       addStandardActions({hasPermission("units.view"), hasPermission("units.create"),
//                           hasPermission("units.edit"), hasPermission("units.delete")});
//   }
//
// The first time the page shows, the table mounts (resetTableData, resetFilters, paginate).
// tests/app/shell/example builds exactly this page, registers it and renders it.
class ListPage : public QWidget
{
    Q_OBJECT

public:
    struct Rights
    {
        bool show = true;
        bool create = true;
        bool edit = true;
        bool remove = true;
    };
    using FormFactory = std::function<DialogForm *(const std::optional<SqlRow> &record, QWidget *parent)>;
    using ShowFactory = std::function<DialogShow *(const SqlRow &record, QWidget *parent)>;

    // A store without a parent becomes the page's (the page is not yet an object while its
    // base is built, so `new XStore(this)` in the initialiser list would be a fault).
    ListPage(const QString &title, ListStore *store, QWidget *parent = nullptr);

    ListStore *store() const { return m_store; }
    DataTable *table() const { return m_table; }
    QLabel *titleLabel() const { return m_title; }

    void setFormFactory(FormFactory factory) { m_formFactory = std::move(factory); }
    // Without one, "Show Record" lists the table's columns of the row.
    void setShowFactory(ShowFactory factory) { m_showFactory = std::move(factory); }
    // Show, Edit and Delete in the row menus (disabled without the right) and "Add New".
    void addStandardActions(const Rights &rights);

    // What the actions open; the dialog is returned for callers and tests.
    DialogForm *openForm(const std::optional<SqlRow> &record = std::nullopt);
    DialogShow *openShow(const SqlRow &record);

    // Reads the list's current page again, as after a dialog of the page saved; a failure
    // shows as a toast and leaves the rows as they were.
    void reload();

protected:
    // Loads the settings that the page's columns and filters read; a failure shows as a
    // toast and the page opens with what is loaded.
    static void loadSettings(SettingStore &settings);
    // A row action's rule: the signed-in user holds `permission`, asked each time a row's
    // menu is built.
    static std::function<bool(const SqlRow &)> rowRight(const QString &permission);

    void showEvent(QShowEvent *event) override;

private:
    ListStore *m_store;
    DataTable *m_table;
    QLabel *m_title;
    FormFactory m_formFactory;
    ShowFactory m_showFactory;
    bool m_mounted = false;
};
