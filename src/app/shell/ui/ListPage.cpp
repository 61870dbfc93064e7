/*
 * Frames an entity list: a title over a DataTable fed by a ListStore, with the row actions leading
 * to dialogs. A derived page sets its columns and factories in its constructor, and the table is
 * mounted only when the page is first shown, once they are in place. Row actions go through
 * openForm and openShow, which ask the factories for a dialog.
 */
#include "app/shell/ui/ListPage.h"

#include "app/shell/ui/ActiveState.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/DataTableModel.h"
#include "app/shell/ui/DialogForm.h"
#include "app/shell/ui/DialogShow.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/SmallViewport.h"
#include "app/shell/ListStore.h"
#include "app/shell/SettingStore.h"

#include <QLabel>
#include <QVBoxLayout>

ListPage::ListPage(const QString &title, ListStore *store, QWidget *parent)
    : QWidget(parent), m_store(store), m_table(new DataTable(store)), m_title(new QLabel(title))
{
    // A store handed over without an owner lives as long as its page.
    if (!m_store->parent())
        m_store->setParent(this);
    setObjectName(QStringLiteral("page"));
    // Lets a style sheet paint the background, which Qt does not do by default for a QWidget
    // subclass.
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(16);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    column->addWidget(m_title);
    column->addWidget(m_table, 1);
    // The frame around the page already leaves a phone's margin.
    SmallViewport::follow(this, [column](bool small) {
        column->setContentsMargins(small ? QMargins(0, 4, 0, 4) : QMargins(28, 24, 28, 24));
    });
}

void ListPage::addStandardActions(const Rights &rights)
{
    // The rights are copied when the actions are added, so a later change of permissions does not
    // reach them; rowRight asks anew on each call.
    const auto allowed = [](bool right) { return [right](const SqlRow &) { return right; }; };
    m_table->addShowAction([this](const SqlRow &row) { openShow(row); }, allowed(rights.show));
    m_table->addEditAction([this](const SqlRow &row) { openForm(row); }, allowed(rights.edit));
    m_table->addDeleteAction(allowed(rights.remove));
    // Called without a record, openForm passes an empty optional to the factory, which marks a new
    // entry.
    m_table->addNewButton([this] { openForm(); }, rights.create);
}

DialogForm *ListPage::openForm(const std::optional<SqlRow> &record)
{
    if (!m_formFactory)
        return nullptr;
    DialogForm *dialog = m_formFactory(record, this);
    if (!dialog)
        return nullptr;
    // The dialog deletes itself on closing, so a caller must not keep the returned pointer beyond
    // that. open() returns at once and does not wait for the user.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

DialogShow *ListPage::openShow(const SqlRow &record)
{
    DialogShow *dialog = m_showFactory ? m_showFactory(record, this) : nullptr;
    // Reached without a factory, and also when the factory returns null for this record.
    if (!dialog) {
        dialog = new DialogShow({}, this);
        for (const DataTableColumn &column : m_table->model()->columns()) {
            const QVariant value = column.valueOf(record);
            if (column.kind == DataTableColumn::Kind::Active)
                dialog->addWidgetRow(column.title, new ActiveState(value));
            else
                dialog->addRow(column.title, DataTableModel::displayText(value, column.kind));
        }
    }
    dialog->open();
    return dialog;
}

void ListPage::reload()
{
    try {
        // Only exceptions derived from std::exception become a toast; others pass through to the
        // caller.
        m_store->paginate();
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}

void ListPage::loadSettings(SettingStore &settings)
{
    try {
        settings.load();
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}

std::function<bool(const SqlRow &)> ListPage::rowRight(const QString &permission)
{
    return [permission](const SqlRow &) { return hasPermission(permission); };
}

void ListPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_mounted) {
        // A page is shown again each time the user returns to it, and mounting again would reset
        // the filters. The flag is set first, so a show event during mount() cannot start a second
        // one.
        m_mounted = true;
        m_table->mount();
    }
}
