/*
 * Lists the backups and lets the user create, upload, download, restore and delete them, singly or
 * by selection. The store holds the rows, filters and busy state; the page keeps only the set of
 * selected names. Store signals lead to refreshRows() and refreshToolbar(), which redraw
 * everything from those two sources, so an action changes the store or the selection and then
 * refreshes. Creating, uploading and restoring report through callbacks that first check that the
 * page still exists. Uploading and restoring may come back asking for a passphrase and are then
 * run again with the one typed.
 */
#include "app/backups/ui/BackupsPage.h"

#include "app/backups/BackupPassphrase.h"
#include "app/backups/BackupStore.h"
#include "app/backups/ui/BackupIcons.h"
#include "app/backups/ui/BackupProgressDialog.h"
#include "app/backups/ui/PassphraseDialog.h"
#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/shell/AuthStore.h"
#include "app/rules/FailureText.h"
#include "app/shell/ui/CanGuard.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/Route.h"
#include "app/shell/Router.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/Paginator.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/UiTheme.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString quoted(const QString &key, const QString &name) { return t(key, {{QStringLiteral("name"), name}}); }

QPushButton *toolButton(const QString &text, const QString &icon, const char *variant, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setProperty("variant", variant);
    // An icon on a primary button is white; the others are given an invalid QColor, which leaves
    // the colour to the icon drawing.
    if (!icon.isEmpty())
        button->setIcon(backupicons::icon(icon, QString::fromLatin1(variant) == QLatin1String("primary") ? QColor(Qt::white) : QColor()));
    return button;
}

} // namespace

QWidget *BackupsPage::create(PageSession &session, const RouteLocation &, QWidget *parent)
{
    auto *frame = new DashboardLayout(session, parent);
    frame->setBreadcrumbs({t(QStringLiteral("Home")), t(QStringLiteral("Backups"))});
    auto *page = new BackupsPage(session, frame);
    frame->setContent(page);
    if (!session.settings().allowBackups()) {
        // The change of route waits for the event loop, so that this function has returned its
        // frame before the router replaces it. The router is the timer's context: should it be
        // destroyed first, the call is dropped. The page is returned without loading any backups.
        QTimer::singleShot(0, &session.router(), [&session] { session.router().replace(QStringLiteral("home")); });
        return frame;
    }
    page->reload();
    return frame;
}

BackupsPage::BackupsPage(PageSession &session, QWidget *parent)
    : QWidget(parent), m_session(session), m_store(session.store<BackupStore>())
{
    setObjectName(QStringLiteral("backupsPage"));
    // Before the connections: both handlers use widgets that build() makes.
    build();
    connect(&m_store, &BackupStore::changed, this, [this] {
        refreshRows();
        refreshToolbar();
    });
    connect(&m_store, &BackupStore::progressChanged, this, [this] {
        refreshToolbar();
        refreshRows();
    });
}

void BackupsPage::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto *crumbs = new QLabel(t(QStringLiteral("Home")) + QStringLiteral("  /  ") + t(QStringLiteral("Backups")), this);
    crumbs->setObjectName(QStringLiteral("breadcrumbs"));
    column->addWidget(crumbs);

    m_passphraseWarning = new QLabel(
        t(QStringLiteral("Backups are protected with the built-in passphrase, which every copy of the program knows. Set your own passphrase so that only your shop can open them.")),
        this);
    m_passphraseWarning->setObjectName(QStringLiteral("backupWarning"));
    m_passphraseWarning->setWordWrap(true);
    m_passphraseWarning->setAttribute(Qt::WA_StyledBackground);
    m_passphraseWarning->setProperty("banner", true); // the theme's warning box, in either mode
    column->addWidget(m_passphraseWarning);

    auto *card = new QWidget(this);
    card->setObjectName(QStringLiteral("sectionCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    auto *body = new QVBoxLayout(card);
    body->setContentsMargins(18, 16, 18, 16);
    body->setSpacing(12);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(8);
    auto *title = new QLabel(t(QStringLiteral("Backups")), card);
    title->setObjectName(QStringLiteral("sectionTitle"));
    bar->addWidget(title);
    m_search = new QLineEdit(card);
    m_search->setPlaceholderText(t(QStringLiteral("Keyword Search")));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(180);
    m_search->setMaximumWidth(260);
    bar->addWidget(m_search);
    bar->addStretch();
    m_selectedLabel = new QLabel(card);
    m_selectAll = toolButton({}, {}, "secondary", card);
    m_clear = toolButton(t(QStringLiteral("Clear")), {}, "secondary", card);
    m_deleteSelected = toolButton(t(QStringLiteral("Delete Selected")), QStringLiteral("trash"), "danger", card);
    m_passphrase = toolButton(t(QStringLiteral("Backup Passphrase")), QStringLiteral("lock"), "secondary", card);
    m_upload = toolButton(t(QStringLiteral("Upload Backup")), QStringLiteral("upload"), "secondary", card);
    m_create = toolButton(t(QStringLiteral("Create Backup")), QStringLiteral("database"), "primary", card);
    // A braced list in a range-for needs one element type, and the label and the buttons have
    // different ones, hence the casts. The order here is the order on the bar.
    for (QWidget *w : {static_cast<QWidget *>(m_selectedLabel), static_cast<QWidget *>(m_selectAll), static_cast<QWidget *>(m_clear),
                       static_cast<QWidget *>(m_deleteSelected), static_cast<QWidget *>(m_passphrase), static_cast<QWidget *>(m_upload),
                       static_cast<QWidget *>(m_create)})
        bar->addWidget(w);
    body->addLayout(bar);

    m_table = new QTableWidget(0, 5, card);
    m_table->setHorizontalHeaderLabels({QString(), t(QStringLiteral("File Name")), t(QStringLiteral("Created At")),
                                        t(QStringLiteral("Size")), t(QStringLiteral("Actions"))});
    m_table->verticalHeader()->hide();
    // The selection lives in m_selected and is shown by the checkboxes, so the table's own
    // selection, editing and focus are switched off.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_table->setColumnWidth(0, 44);
    // The file name takes what the fixed columns leave. They add up to 44 + 190 + 140 + 390 = 764
    // pixels, so a table 1100 pixels wide gives the name 336.
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Cell widgets do not size their columns: fixed widths that fit both languages.
    for (const auto &[section, width] : {std::pair{2, 190}, std::pair{3, 140}, std::pair{4, 390}}) {
        m_table->horizontalHeader()->setSectionResizeMode(section, QHeaderView::Fixed);
        m_table->setColumnWidth(section, width);
    }
    m_table->verticalHeader()->setDefaultSectionSize(64);
    body->addWidget(m_table, 1);
    m_empty = new QLabel(t(QStringLiteral("No backups yet")), card);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setObjectName(QStringLiteral("sectionSubtitle"));
    body->addWidget(m_empty);
    m_paginator = new Paginator(card);
    body->addWidget(m_paginator);
    column->addWidget(card, 1);

    // Made before the page connects to progressChanged. Qt calls slots in the order of their
    // connection, so the dialog has redrawn itself by the time refreshToolbar() opens it. It must
    // also exist before the refreshToolbar() at the end of build().
    m_progress = new BackupProgressDialog(m_store, this);

    can(m_deleteSelected, QStringLiteral("backups.delete"));
    can(m_upload, QStringLiteral("backups.create"));
    can(m_create, QStringLiteral("backups.create"));
    can(m_passphrase, QStringLiteral("backups.edit"));

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_store.setSearch(text);
        // Each change of the text starts again at the first page, as the narrowed list may not
        // reach the page shown until now.
        m_store.setPage(1, 0);
        m_store.paginate();
    });
    connect(m_paginator, &Paginator::pageRequested, this, [this](qint64 first, qint64 perPage) {
        // The paginator speaks of the first row, the store also of a page counted from 1: first 20
        // with 10 per page is 20 / 10 + 1 = page 3. qMax keeps a page size of zero from dividing
        // by zero.
        m_store.setPage(int(first / qMax<qint64>(1, perPage)) + 1, int(first));
        m_store.paginate();
    });
    connect(m_selectAll, &QPushButton::clicked, this, [this] {
        // Takes the names from all(), not from the data() the table shows, so the selection can
        // hold backups that have no row on screen. Names already selected stay, since a set
        // ignores duplicates.
        for (const BackupRecord &record : m_store.all())
            m_selected.insert(record.name);
        refreshRows();
        refreshToolbar();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] { setSelection({}); });
    connect(m_deleteSelected, &QPushButton::clicked, this, &BackupsPage::deleteSelected);
    connect(m_create, &QPushButton::clicked, this, &BackupsPage::createBackup);
    connect(m_passphrase, &QPushButton::clicked, this, &BackupsPage::choosePassphrase);
    connect(m_upload, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, t(QStringLiteral("Upload Backup")), {},
                                                          t(QStringLiteral("Backups")) + QStringLiteral(" (*.qbk);;* (*)"));
        // The path is empty when the user cancels the file dialog.
        if (!path.isEmpty())
            uploadFile(path);
    });
    refreshToolbar();
}

void BackupsPage::reload()
{
    // Filters and table state are reset before paginate(), which would otherwise load with the old
    // ones. The selection goes too, so no name from an earlier list remains selected.
    m_store.resetTableData();
    m_store.resetFilters();
    m_selected.clear();
    try {
        m_store.paginate();
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}

void BackupsPage::setSelection(const QSet<QString> &names)
{
    // Replaces the whole selection, it does not add to it. The rows have to be rebuilt because the
    // checkboxes take their state from m_selected only when they are made.
    m_selected = names;
    refreshRows();
    refreshToolbar();
}

void BackupsPage::refreshToolbar()
{
    const bool busy = m_store.busy();
    const bool importing = m_store.importing();
    const bool any = !m_selected.isEmpty();
    m_selectedLabel->setVisible(any);
    m_selectedLabel->setText(t(QStringLiteral("{count} selected"), {{QStringLiteral("count"), m_selected.size()}}));
    // With 3 of 12 selected the bar shows the count and "Select all (12)"; at 12 of 12 the
    // select-all button disappears, while Clear and Delete Selected stay. With nothing selected
    // all of them are hidden.
    const bool everything = m_selected.size() >= m_store.all().size();
    m_selectAll->setVisible(any && !everything);
    m_selectAll->setText(t(QStringLiteral("Select all ({count})"), {{QStringLiteral("count"), m_store.all().size()}}));
    m_clear->setVisible(any);
    m_deleteSelected->setVisible(any);
    for (QPushButton *button : {m_selectAll, m_clear})
        button->setEnabled(!busy);
    const auto allowed = [this](const char *permission) { return m_session.auth().hasPermission(QLatin1String(permission)); };
    // The permission is asked again at every refresh: enabling on !busy alone would switch the
    // button on for a user without the right as soon as an operation ended.
    m_deleteSelected->setEnabled(!busy && allowed("backups.delete"));
    m_upload->setEnabled(!busy && !importing && allowed("backups.create"));
    m_create->setEnabled(!busy && !importing && allowed("backups.create"));
    m_passphrase->setEnabled(!busy && allowed("backups.edit"));
    m_upload->setText(t(importing ? QStringLiteral("Uploading…") : QStringLiteral("Upload Backup")));
    // The store is busy during a restore as well, so the mode decides whether the button may say
    // that a backup is being created.
    const bool creating = busy && m_store.progress().mode == QLatin1String("create");
    m_create->setText(t(creating ? QStringLiteral("Creating…") : QStringLiteral("Create Backup")));
    // Read afresh each time, so the banner goes away at the first refresh after the user has set a
    // passphrase.
    m_passphraseWarning->setVisible(BackupPassphrase::usesBuiltIn());
    // Keeps the dialog in step with the store. The visibility tests make repeated signals
    // harmless: during one operation open() is called once and not at every progress step. open()
    // returns at once, so the store's signals go on being handled.
    if (busy && !m_progress->isVisible())
        m_progress->open();
    else if (!busy && m_progress->isVisible())
        m_progress->done(QDialog::Accepted);
}

void BackupsPage::refreshRows()
{
    // Every visible row is built anew, on each progress signal as well. setCellWidget() hands the
    // widget to the table and gets rid of the one it replaces, so no pointer to a cell's widget
    // may be kept from one refresh to the next; whatever must survive belongs in the store or in
    // m_selected.
    const QList<BackupRecord> rows = m_store.data();
    const bool busy = m_store.busy();
    const UiColors colors = UiTheme::colors();
    m_table->setRowCount(int(rows.size()));
    m_empty->setVisible(rows.isEmpty());
    m_table->setVisible(!rows.isEmpty());
    const auto allowed = [this](const char *permission) { return m_session.auth().hasPermission(QLatin1String(permission)); };
    for (int r = 0; r < rows.size(); ++r) {
        const BackupRecord record = rows.at(r);
        auto *boxCell = new QWidget;
        auto *boxLayout = new QHBoxLayout(boxCell);
        boxLayout->setContentsMargins(12, 0, 0, 0);
        auto *box = new QCheckBox(boxCell);
        // Set before toggled is connected, so that restoring the state does not count as a click
        // by the user.
        box->setChecked(m_selected.contains(record.name));
        box->setEnabled(!busy);
        boxLayout->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this, name = record.name](bool on) {
            if (on)
                m_selected.insert(name);
            else
                m_selected.remove(name);
            // Only the toolbar is refreshed. refreshRows() would replace the very checkbox whose
            // signal is being handled, and the box already shows its new state.
            refreshToolbar();
        });
        m_table->setCellWidget(r, 0, boxCell);

        auto *nameCell = new QWidget;
        auto *nameLayout = new QHBoxLayout(nameCell);
        nameLayout->setContentsMargins(6, 6, 6, 6);
        nameLayout->setSpacing(10);
        auto *icon = new QLabel(nameCell);
        icon->setPixmap(backupicons::pixmap(QStringLiteral("database"), colors.primary, 24, devicePixelRatioF()));
        nameLayout->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *firstLine = new QHBoxLayout;
        firstLine->setSpacing(6);
        auto *name = new QLabel(record.name, nameCell);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        firstLine->addWidget(name);
        if (record.automatic) {
            auto *tag = new QLabel(t(QStringLiteral("Auto")), nameCell);
            tag->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 6px; padding: 1px 8px;").arg(colors.info.name()));
            firstLine->addWidget(tag);
        }
        firstLine->addStretch();
        texts->addLayout(firstLine);
        auto *secondLine = new QHBoxLayout;
        secondLine->setSpacing(4);
        auto *lock = new QLabel(nameCell);
        lock->setPixmap(backupicons::pixmap(QStringLiteral("lock"), colors.muted, 13, devicePixelRatioF()));
        auto *meta = new QLabel(t(QStringLiteral("Encrypted")) + QStringLiteral(" · ") + t(QStringLiteral("Compressed")), nameCell);
        meta->setObjectName(QStringLiteral("sectionSubtitle"));
        secondLine->addWidget(lock);
        secondLine->addWidget(meta);
        secondLine->addStretch();
        texts->addLayout(secondLine);
        nameLayout->addLayout(texts, 1);
        m_table->setCellWidget(r, 1, nameCell);

        auto *dateCell = new QWidget;
        auto *dateLayout = new QVBoxLayout(dateCell);
        dateLayout->setContentsMargins(6, 6, 12, 6);
        dateLayout->setSpacing(2);
        // A backup without a valid date passes a null value to both formatters; where they return
        // nothing, the cell shows "-" above an empty line.
        const QVariant when = record.createdAt.isValid() ? QVariant(record.createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant();
        dateLayout->addWidget(new QLabel(formatDateTime(when).value_or(QStringLiteral("-")), dateCell));
        auto *relative = new QLabel(formatRelativeTime(when).value_or(QString()), dateCell);
        relative->setObjectName(QStringLiteral("sectionSubtitle"));
        dateLayout->addWidget(relative);
        m_table->setCellWidget(r, 2, dateCell);

        auto *sizeCell = new QWidget;
        auto *sizeLayout = new QHBoxLayout(sizeCell);
        sizeLayout->setContentsMargins(6, 6, 12, 6);
        auto *size = new QLabel(formatFileSize(record.size), sizeCell);
        size->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px; padding: 2px 8px;").arg(colors.hover.name()));
        // Without the fixed policy the label would fill the cell, and its coloured background with
        // it, instead of closing around the text.
        size->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        sizeLayout->addWidget(size, 0, Qt::AlignVCenter);
        m_table->setCellWidget(r, 3, sizeCell);

        auto *actions = new QWidget;
        auto *actionLayout = new QHBoxLayout(actions);
        actionLayout->setContentsMargins(6, 6, 12, 6);
        actionLayout->setSpacing(6);
        auto *download = toolButton(t(QStringLiteral("Download")), QStringLiteral("download"), "secondary", actions);
        auto *restore = toolButton(t(QStringLiteral("Restore")), QStringLiteral("history"), "secondary", actions);
        auto *remove = toolButton(t(QStringLiteral("Delete")), QStringLiteral("trash"), "danger", actions);
        download->setEnabled(!busy);
        restore->setEnabled(!busy && allowed("backups.edit"));
        remove->setEnabled(!busy && allowed("backups.delete"));
        for (QPushButton *button : {download, restore, remove}) {
            button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            actionLayout->addWidget(button);
        }
        actionLayout->addStretch();
        // The local button has the same name as the method, hence this->; the restore button below
        // needs it too. The name is captured by value because record ends with this turn of the
        // loop.
        connect(download, &QPushButton::clicked, this, [this, n = record.name] { this->download(n); });
        connect(remove, &QPushButton::clicked, this, [this, n = record.name] {
            ConfirmDialog::ask(this,
                               {t(QStringLiteral("Danger Zone")), t(QStringLiteral("Do you want to delete this backup?")),
                                QStringLiteral("info-circle"), t(QStringLiteral("Cancel")), t(QStringLiteral("Delete")), true},
                               [this, n] { deleteOne(n); });
        });
        connect(restore, &QPushButton::clicked, this, [this, n = record.name] {
            ConfirmDialog::ask(this,
                               {t(QStringLiteral("Restore Backup")),
                                quoted(QStringLiteral("Restoring \"{name}\" will REPLACE all current data with the contents of this backup. This cannot be undone. Continue?"), n),
                                QStringLiteral("exclamation-triangle"), t(QStringLiteral("Cancel")), t(QStringLiteral("Restore")), true},
                               [this, n] { this->restore(n); });
        });
        m_table->setCellWidget(r, 4, actions);
    }
    // A total not yet known counts as 0. The paginator appears only when the rows do not fit on
    // one page: with 10 per page it is hidden at 10 backups and shown at 11.
    m_paginator->setState(m_store.first(), m_store.perPage(), m_store.total().value_or(0));
    m_paginator->setVisible(m_store.total().value_or(0) > m_store.perPage());
}

void BackupsPage::createBackup()
{
    // The callback may come after the page is gone; the QPointer is then null and the result is
    // dropped without a toast.
    QPointer<BackupsPage> self(this);
    m_store.create([self](const QString &error, const QString &) {
        if (!self)
            return;
        if (!error.isEmpty()) {
            ToastService::current().error(t(QStringLiteral("Rejected Proccess")), t(error), 4000);
            return;
        }
        // Clears the selection and refreshes rows and toolbar in one call. The toast takes the
        // name from the store's lastSaved(), as the callback is given only an error and a code.
        self->setSelection({});
        ToastService::current().success(t(QStringLiteral("Success Proccess")),
                                        quoted(QStringLiteral("Backup \"{name}\" created successfully"), self->m_store.lastSaved().name), 3000);
    });
}

void BackupsPage::uploadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The system's own message is shown as it is, unlike the store's errors below, which go
        // through t().
        ToastService::current().error(t(QStringLiteral("Rejected Proccess")), file.errorString(), 5000);
        return;
    }
    // Read once and captured with the file's name, so another attempt with a passphrase does not
    // need the file again.
    const QByteArray bytes = file.readAll();
    const QString fileName = QFileInfo(path).fileName();
    QPointer<BackupsPage> self(this);
    auto run = std::make_shared<std::function<void(const QString &)>>();
    *run = [self, bytes, fileName, run](const QString &passphrase) {
        if (!self)
            return;
        self->m_store.importFile(bytes, fileName, passphrase, [self, run](const QString &error, const QString &code) {
            if (!self)
                return;
            // Tested before the error text, so that a needed passphrase leads to the prompt and
            // not to a rejection. The same function is handed to the prompt and runs again with
            // the phrase typed; if the store answers with this code once more, the user is asked
            // once more. Cancelling the prompt ends the upload.
            if (code == QLatin1String("PASSPHRASE_REQUIRED")) {
                self->askPassphrase(*run);
                return;
            }
            if (!error.isEmpty()) {
                ToastService::current().error(t(QStringLiteral("Rejected Proccess")), t(error), 5000);
                return;
            }
            self->setSelection({});
            ToastService::current().success(t(QStringLiteral("Success Proccess")),
                                            quoted(QStringLiteral("Backup \"{name}\" uploaded successfully"), self->m_store.lastSaved().name), 3000);
        });
    };
    (*run)({});
}

void BackupsPage::askPassphrase(const std::function<void(const QString &)> &then)
{
    auto *dialog = new PassphraseDialog(PassphraseDialog::Mode::Open, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The function is captured by copy, because the caller's reference does not outlast this call
    // while the dialog stays open. It runs only on acceptance. WA_DeleteOnClose deletes the dialog
    // later, from the event loop, so its passphrase can still be read here.
    connect(dialog, &QDialog::accepted, this, [dialog, then] { then(dialog->passphrase()); });
    dialog->open();
}

void BackupsPage::restore(const QString &name, const QString &passphrase)
{
    QPointer<BackupsPage> self(this);
    // Called from a row's button without a passphrase at first. If the store asks for one, the
    // prompt calls this method again with the same name and the phrase typed, and this callback
    // judges the new answer in the same way.
    m_store.restore(name, passphrase, [self, name](const QString &error, const QString &code) {
        if (!self)
            return;
        if (code == QLatin1String("PASSPHRASE_REQUIRED")) {
            self->askPassphrase([self, name](const QString &phrase) {
                // Checked again, since time passes while the prompt is open.
                if (self)
                    self->restore(name, phrase);
            });
            return;
        }
        if (!error.isEmpty()) {
            ToastService::current().error(t(QStringLiteral("Rejected Proccess")), t(error), 5000);
            return;
        }
        ToastService::current().success(t(QStringLiteral("Success Proccess")), t(QStringLiteral("Backup restored — reloading…")), 2500);
        // Every store reads the restored data again through the shared reload.
        PageSession *session = &self->m_session;
        // The session is the timer's context, and the page is not captured: the reload still
        // happens if the user leaves the page during these 1.2 seconds, and is dropped if the
        // session is destroyed first. The delay lets the toast be seen before the screens change.
        QTimer::singleShot(1200, session, [session] { session->reload(); });
    });
}

void BackupsPage::deleteOne(const QString &name)
{
    try {
        m_store.destroy(name);
        // Reached only if destroy() did not throw; after a failure the backup stays selected.
        // Without this the toolbar would go on counting a backup that no longer exists.
        m_selected.remove(name);
        refreshRows();
        refreshToolbar();
        ToastService::current().info(t(QStringLiteral("Confirmed Proccess")), t(QStringLiteral("Backup deleted successfully")), 3000);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}

void BackupsPage::deleteSelected()
{
    if (m_selected.isEmpty())
        return;
    // A copy taken when the question is asked: the count in the question and the backups deleted
    // stay the same even if the selection changes before the answer.
    const QStringList names(m_selected.cbegin(), m_selected.cend());
    ConfirmDialog::ask(this,
                       {t(QStringLiteral("Danger Zone")),
                        t(QStringLiteral("Do you want to delete the {count} selected backups?"), {{QStringLiteral("count"), names.size()}}),
                        QStringLiteral("info-circle"), t(QStringLiteral("Cancel")), t(QStringLiteral("Delete")), true},
                       [this, names] {
                           try {
                               const auto outcome = m_store.destroyMany(names);
                               // The selection is emptied even if some backups could not be
                               // deleted, so trying those again means selecting them again. If
                               // destroyMany() throws, it is kept.
                               setSelection({});
                               // A partial result is a warning with both counts: two names in
                               // deleted and one in failed read "2 deleted, 1 failed".
                               if (!outcome.failed.isEmpty())
                                   ToastService::current().warn(t(QStringLiteral("Partially Completed")),
                                                                t(QStringLiteral("{deleted} deleted, {failed} failed"),
                                                                  {{QStringLiteral("deleted"), outcome.deleted.size()},
                                                                   {QStringLiteral("failed"), outcome.failed.size()}}),
                                                                4000);
                               else
                                   ToastService::current().info(t(QStringLiteral("Confirmed Proccess")),
                                                                t(QStringLiteral("{count} backups deleted successfully"),
                                                                  {{QStringLiteral("count"), outcome.deleted.size()}}),
                                                                3000);
                           } catch (const std::exception &error) {
                               ErrorToast::show(error);
                           }
                       });
}

void BackupsPage::download(const QString &name)
{
    try {
        const std::optional<QString> saved = m_store.download(name);
        if (isAndroid() && saved && !saved->isEmpty())
            ToastService::current().success(t(QStringLiteral("Success Proccess")),
                                            t(QStringLiteral("Backup saved to {location}"), {{QStringLiteral("location"), *saved}}), 3000);
        else
            ToastService::current().success(t(QStringLiteral("Success Proccess")), t(QStringLiteral("Backup exported successfully")), 3000);
    } catch (const std::exception &error) {
        ToastService::current().error(t(QStringLiteral("Rejected Proccess")), FailureText::forUser(error), 4000);
    }
}

void BackupsPage::choosePassphrase()
{
    auto *dialog = new PassphraseDialog(PassphraseDialog::Mode::Choose, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        try {
            // If setOwn() throws, the lines after it are skipped and the banner stays as it was.
            BackupPassphrase::setOwn(dialog->passphrase());
            // Called directly, so that the banner about the built-in passphrase is updated without
            // waiting for a signal from the store.
            refreshToolbar();
            ToastService::current().success(t(QStringLiteral("Success Proccess")), t(QStringLiteral("The backup passphrase was saved")), 3000);
        } catch (const std::exception &error) {
            ErrorToast::show(error);
        }
    });
    dialog->open();
}
