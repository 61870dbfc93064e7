#pragma once

#include "app/sheets/SheetListBinding.h"

#include <QPointer>
#include <QPushButton>

#include <exception>

class DataTable;
class PageSession;
class QMenu;
class SheetProgressDialog;

// The "Excel" button of a list page and its menu: Import from Excel (offered with the
// create right), Export to Excel and Download Template (with the view right). A page mounts
// it with one call:
//
//   ImportExportMenu::mount(table(), session, "customers",
//                           SheetListBinding::forContacts(session, store), "customers.create", "customers.view");
//
// Writing and reading run on a worker behind a progress card; the page's rows refresh after
// an import; outcomes and failures are toasts.
class ImportExportMenu : public QPushButton
{
    Q_OBJECT

public:
    ImportExportMenu(PageSession &session, const QString &entity, SheetListBinding binding,
                     const QString &createAbility = {}, const QString &viewAbility = {}, QWidget *parent = nullptr);

    static ImportExportMenu *mount(DataTable *table, PageSession &session, const QString &entity, SheetListBinding binding,
                                   const QString &createAbility = {}, const QString &viewAbility = {});

    QMenu *commands() const { return m_menu; }
    bool busy() const { return m_busy; }

    void exportList();
    void downloadTemplate();
    // Asks for a file, then importPath.
    void importFile();
    void importPath(const QString &path);

signals:
    // After every command, whatever its outcome.
    void finished();

private:
    struct Outcome;
    void run(const QString &title, std::function<Outcome()> work, std::function<void(Outcome &)> done);
    void setBusy(bool busy);
    void showFailure(const std::exception_ptr &failure);
    void showSummary(const Outcome &outcome);

    PageSession &m_session;
    QString m_entity;
    SheetListBinding m_binding;
    QMenu *m_menu;
    QPointer<SheetProgressDialog> m_progress;
    bool m_busy = false;
};
