/*
 * Offers import, export and template download for one sheet entity and reports how each ended.
 * Export and import go through run(), which does the slow part on a worker thread and comes back
 * to the GUI thread to save, refresh the page or show a toast; the template is made directly on
 * the calling thread. The busy flag lets one run() command go at a time. Worker exceptions travel
 * back inside the Outcome, so failures end in the same toast code.
 */
#include "app/sheets/ui/ImportExportMenu.h"

#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/xlsx/XlsxFile.h"
#include "app/shell/AuthStore.h"
#include "app/rules/FailureText.h"
#include "app/shell/PageSession.h"
#include "app/sheets/ListSheets.h"
#include "app/sheets/SheetEntities.h"
#include "app/sheets/ui/SheetProgressDialog.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/ToastService.h"

#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QMenu>
#include <QTimer>
#include <QtConcurrent>

namespace {

// Larger files are refused before they are read: no real price list comes near it.
constexpr qint64 MaxFileBytes = 256LL * 1024 * 1024;

const char *SheetIcon = "<path d='M14 3H6a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V9z'/><path d='M14 3v6h6'/>"
                        "<path d='M8 13l4 5M12 13l-4 5'/>";
const char *DownloadIcon = "<path d='M12 4v11'/><path d='M7 10l5 5 5-5'/><path d='M5 20h14'/>";
const char *UploadIcon = "<path d='M12 20V9'/><path d='M7 14l5-5 5 5'/><path d='M5 4h14'/>";
const char *FileIcon = "<path d='M14 3H6a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V9z'/><path d='M14 3v6h6'/>";

// Draws the path at 16 and 32 pixels so the icon has a pixmap for normal and for double-density
// screens.
QIcon pathIcon(const char *body, const QColor &color)
{
    QIcon icon;
    for (int size : {16, 32})
        icon.addPixmap(KitIcons::fromPath(QString::fromLatin1(body), color, size));
    return icon;
}

} // namespace

// What a worker hands back: a failure, or else the bytes of an export or the summary of an import.
// The field a command does not use stays empty.
struct ImportExportMenu::Outcome
{
    std::exception_ptr failure;
    QByteArray bytes;
    SheetImportSummary summary;
};

ImportExportMenu::ImportExportMenu(PageSession &session, const QString &entity, SheetListBinding binding,
                                   const QString &createAbility, const QString &viewAbility, QWidget *parent)
    : QPushButton(parent), m_session(session), m_entity(entity), m_binding(std::move(binding)), m_menu(new QMenu(this))
{
    SheetEntities::find(entity); // an unknown key fails here, not at the first click
    setObjectName(QStringLiteral("excelMenuButton"));
    setProperty("variant", "outlined");
    // The menu opens under the button; the kit's buttons carry no drop-down arrow.
    setStyleSheet(QStringLiteral("QPushButton::menu-indicator { image: none; width: 0px; }"));
    setCursor(Qt::PointingHandCursor);
    setText(t("Excel"));
    const QColor green(QStringLiteral("#16a34a"));
    setIcon(pathIcon(SheetIcon, green));
    // An empty ability means no right is asked for. Rights are read once, here, so a later change
    // of permissions does not alter a menu that is already built.
    const auto allowed = [&](const QString &ability) { return ability.isEmpty() || m_session.auth().hasPermission(ability); };
    if (allowed(createAbility))
        m_menu->addAction(pathIcon(UploadIcon, green), t("Import from Excel"), this, &ImportExportMenu::importFile);
    if (allowed(viewAbility)) {
        m_menu->addAction(pathIcon(DownloadIcon, green), t("Export to Excel"), this, &ImportExportMenu::exportList);
        m_menu->addAction(pathIcon(FileIcon, green), t("Download Template"), this, &ImportExportMenu::downloadTemplate);
    }
    setMenu(m_menu);
    // With neither right the menu has no entries, and the whole button disappears.
    setVisible(!m_menu->isEmpty());
}

ImportExportMenu *ImportExportMenu::mount(DataTable *table, PageSession &session, const QString &entity,
                                          SheetListBinding binding, const QString &createAbility,
                                          const QString &viewAbility)
{
    // The table is the parent, so Qt deletes the menu with it and the caller need not keep the
    // returned pointer.
    auto *menu = new ImportExportMenu(session, entity, std::move(binding), createAbility, viewAbility, table);
    table->addHeaderWidget(menu);
    return menu;
}

void ImportExportMenu::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    setText(busy ? t("Please wait...") : t("Excel"));
}

// Runs work on a pool thread and then done on the GUI thread, unless work threw. The work function
// must not touch widgets; whatever it needs is captured before the call.
void ImportExportMenu::run(const QString &title, std::function<Outcome()> work, std::function<void(Outcome &)> done)
{
    if (m_busy)
        return;
    setBusy(true);
    m_progress = new SheetProgressDialog(title, window());
    // The card deletes itself on closing and m_progress then turns null, so later uses test the
    // pointer first. Closing the card early does not stop the work.
    m_progress->setAttribute(Qt::WA_DeleteOnClose);
    // Quick commands finish before the card would only flash.
    QTimer::singleShot(250, m_progress, [progress = m_progress] {
        if (progress)
            progress->show();
    });
    // The watcher is a child of the button: if the page goes away during the work, the watcher
    // goes too and done is not called on a dead object.
    auto *watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher, done = std::move(done)] {
        Outcome outcome = watcher->result();
        watcher->deleteLater();
        if (m_progress)
            m_progress->close();
        // Cleared before the result is handled, so the button is usable again even when the
        // command failed.
        setBusy(false);
        if (outcome.failure)
            showFailure(outcome.failure);
        else
            done(outcome);
        emit finished();
    });
    // The future is set after finished is connected, so a very quick command cannot end unnoticed.
    watcher->setFuture(QtConcurrent::run([work = std::move(work)] {
        try {
            return work();
        } catch (...) {
            // Caught on the worker because QtConcurrent would wrap an exception that is no
            // QException, and showFailure needs the original type to choose its text.
            Outcome failed;
            failed.failure = std::current_exception();
            return failed;
        }
    }));
}

// Rethrows the stored exception to recover its type. The log gets the technical text and the user
// the text from FailureText; something that is no std::exception gets a general message.
void ImportExportMenu::showFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        qInfo().noquote() << "Excel:" << errorText(error);
        ToastService::current().error(t("Excel"), FailureText::forUser(error), 6000);
    } catch (...) {
        ToastService::current().error(t("Excel"), t("Something went wrong. Please try again."), 6000);
    }
}

void ImportExportMenu::exportList()
{
    const SheetEntity &entity = SheetEntities::find(m_entity);
    // The page's search and filters are read here on the GUI thread and copied into the worker,
    // which therefore does not touch the store.
    const SheetListQuery query = m_binding.query ? m_binding.query() : SheetListQuery{};
    run(t("Export to Excel"), [&entity, query] { return Outcome{{}, ListSheets::exportBytes(entity, query), {}}; },
        [this, &entity](Outcome &outcome) {
            // Saving happens after run() has left its own try block, and an exception must not
            // escape into Qt's event loop, so this step catches its own failures.
            try {
                const auto location = XlsxFile::saveXlsx(outcome.bytes, ListSheets::exportName(entity));
                ToastService::current().success(t("Export to Excel"), XlsxFile::exportedMessage(location), 4000);
            } catch (...) {
                showFailure(std::current_exception());
            }
        });
}

void ImportExportMenu::downloadTemplate()
{
    const SheetEntity &entity = SheetEntities::find(m_entity);
    try {
        const auto location = ListSheets::downloadTemplate(entity);
        ToastService::current().success(t("Download Template"), XlsxFile::exportedMessage(location), 4000);
    } catch (...) {
        showFailure(std::current_exception());
    }
    // This command does not pass through run(), so it has to emit finished itself.
    emit finished();
}

void ImportExportMenu::importFile()
{
    // Tested before the file dialog opens; otherwise the user could pick a file that run() would
    // then silently ignore.
    if (m_busy)
        return;
    const QString path = QFileDialog::getOpenFileName(window(), t("Import from Excel"), QString(),
                                                      t("Excel workbook") + QStringLiteral(" (*.xlsx)"));
    if (!path.isEmpty())
        importPath(path);
}

void ImportExportMenu::importPath(const QString &path)
{
    const SheetEntity &entity = SheetEntities::find(m_entity);
    const SheetBulkImport bulkImport = m_binding.bulkImport;
    // The worker can outlive the button, so progress reports carry a guarded pointer instead of
    // this.
    QPointer<ImportExportMenu> self(this);
    run(t("Import from Excel"),
        [&entity, path, bulkImport, self] {
            QFile file(path);
            // QFile gives the size without opening the file. A missing file has size 0, passes
            // this test and fails at open() with the read error.
            if (file.size() > MaxFileBytes)
                throw AppError(QStringLiteral("This .xlsx file holds a part that is too large to import."),
                               QStringLiteral("XLSX_TOO_LARGE"));
            if (!file.open(QIODevice::ReadOnly))
                throw AppError(QStringLiteral("The file could not be read"), QStringLiteral("FILE_READ"));
            const QByteArray bytes = file.readAll();
            Outcome outcome;
            outcome.summary = ListSheets::importFile(entity, bytes, bulkImport, [self](const QString &stage, int done, int total) {
                // Stages are reported from the worker, but widgets belong to the GUI thread, so
                // the call is queued on the application object. The pointers are tested there,
                // when it runs, since the button or the card may be gone by then.
                QMetaObject::invokeMethod(qApp, [self, stage, done, total] {
                    if (self && self->m_progress)
                        self->m_progress->setStage(stage, done, total);
                });
            });
            return outcome;
        },
        [this](Outcome &outcome) { showSummary(outcome); });
}

void ImportExportMenu::showSummary(const Outcome &outcome)
{
    const SheetImportSummary &summary = outcome.summary;
    ListSheets::eachDiagnostic(summary, [](const QString &line) { qInfo().noquote() << "Excel import:" << line; });
    if (summary.nothing()) {
        ToastService::current().warn(t("Import from Excel"), t("No rows found to import"), 5000);
        return;
    }
    // Rows are reloaded only if some were inserted. A failing reload shows its own toast and the
    // summary still follows, because the import itself has succeeded.
    if (summary.inserted > 0 && m_binding.refresh) {
        try {
            m_binding.refresh();
        } catch (...) {
            showFailure(std::current_exception());
        }
    }
    const QString text = ListSheets::summaryText(summary);
    if (summary.inserted > 0)
        ToastService::current().success(t("Import from Excel"), text, 7000);
    else
        ToastService::current().warn(t("Import from Excel"), text, 7000);
}
