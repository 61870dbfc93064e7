/*
 * Lists the configured keyboard shortcuts in a modal dialog, built entirely in the constructor
 * from the settings. Each shortcut that passes the filter becomes a grid row, and m_rows serves as
 * both the next row index and the final count. The dialog does not follow later changes to the
 * settings; the edit button closes it and leads to the settings page.
 */
#include "app/pos/ui/ShortcutListDialog.h"

#include "app/i18n/Translator.h"
#include "app/pos/ui/TillStyle.h"
#include "app/shell/KeyboardShortcuts.h"
#include "app/shell/PageSession.h"
#include "app/shell/Router.h"
#include "app/shell/SettingStore.h"
#include "app/shell/AuthStore.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/KitIcons.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

ShortcutListDialog::ShortcutListDialog(PageSession &session, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("shortcutListDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setMinimumWidth(560);
    TillStyle::apply(this);
    const DialogFrame frame = DialogFrame::build(this, t("Keyboard shortcuts"));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    const SettingStore &settings = session.settings();
    for (const auto &[action, combo] : settings.keyboardShortcuts()) {
        const ShortcutAction *info = shortcuts::actionByKey(action);
        // Skips actions that actionByKey() does not know, those without a key and those not
        // available under the current settings. Skipped entries leave no gap: if the second of
        // three is dropped, the others take rows 0 and 1.
        if (!info || combo.isEmpty() || !shortcuts::isAvailable(settings, action))
            continue;
        auto *icon = new QLabel;
        icon->setPixmap(KitIcons::icon(KitIcons::actionIcon(action), {}, 18).pixmap(18, 18));
        // The label is rich text, so the translated strings are escaped; a "<" or "&" in them
        // would otherwise be read as markup.
        auto *title = new QLabel(QStringLiteral("<b>%1</b><br><span style='font-size:11px'>%2</span>")
                                     .arg(t(QLatin1String(info->title)).toHtmlEscaped(), t(QLatin1String(info->hint)).toHtmlEscaped()));
        auto *scope = new QLabel(QLatin1String(info->scope) == QLatin1String("pos") ? t("POS") : t("Global"));
        scope->setObjectName(QStringLiteral("tillMuted"));
        auto *key = new QLabel(shortcuts::displayShortcut(combo));
        key->setObjectName(QStringLiteral("tillShortcutKey"));
        key->setStyleSheet(QStringLiteral("QLabel { border: 1px solid palette(mid); border-radius: 6px; padding: 3px 8px; font-weight: 600; }"));
        grid->addWidget(icon, m_rows, 0);
        grid->addWidget(title, m_rows, 1);
        grid->addWidget(scope, m_rows, 2);
        grid->addWidget(key, m_rows, 3, Qt::AlignTrailing);
        ++m_rows;
    }
    grid->setColumnStretch(1, 1);
    if (m_rows == 0) {
        auto *empty = new QLabel(t("No shortcuts configured"));
        empty->setObjectName(QStringLiteral("tillEmpty"));
        frame.body->addWidget(empty);
    }
    frame.body->addLayout(grid);
    // Without this permission the button is not created at all.
    if (session.auth().hasPermission(QStringLiteral("settings.view"))) {
        auto *edit = new QPushButton(t("Edit shortcuts"));
        edit->setProperty("variant", "text");
        frame.footer->addWidget(edit);
        connect(edit, &QPushButton::clicked, this, [this, &session] {
            // Closes the modal dialog first, so that it does not stay over the page being opened.
            // The session is held by reference and must outlive the dialog.
            accept();
            session.router().push(QStringLiteral("system-settings.index"), {}, {{"tab", "shortcuts"}});
        });
    }
    frame.footer->addStretch();
    auto *close = new QPushButton(t("Close"));
    close->setProperty("variant", "outlined");
    frame.footer->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}
