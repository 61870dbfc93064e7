/*
 * Lists the held sales of the till session and rebuilds the whole list whenever something in it
 * changes. The state kept between rebuilds is m_renaming, the id of the entry whose title is shown
 * as a field; reload() reads it to choose between label and field for each row. Row buttons act on
 * the session by id and then rebuild the list, or close the dialog once a sale is resumed.
 * Handlers that sit on a row's own widgets put the rebuild off to the event loop, because reload()
 * deletes those widgets.
 */
#include "app/pos/ui/HeldSalesDialog.h"

#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/pos/HeldSale.h"
#include "app/pos/TillSession.h"
#include "app/pos/ui/TillStyle.h"
#include "app/rules/Formatting.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/KitIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

HeldSalesDialog::HeldSalesDialog(TillSession &till, QWidget *parent) : QDialog(parent), m_till(till)
{
    setObjectName(QStringLiteral("heldSalesDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setMinimumWidth(520);
    TillStyle::apply(this);
    const DialogFrame frame = DialogFrame::build(this, t("Held Sales"));
    m_list = new QVBoxLayout;
    m_list->setSpacing(6);
    frame.body->addLayout(m_list);
    auto *clearAll = new QPushButton(t("Clear all"));
    clearAll->setProperty("variant", "text");
    auto *close = new QPushButton(t("Close"));
    close->setProperty("variant", "outlined");
    frame.footer->addWidget(clearAll);
    frame.footer->addStretch();
    frame.footer->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(clearAll, &QPushButton::clicked, this, [this] {
        ConfirmOptions options{t("Danger Zone"), t("Delete all held sales? This cannot be undone."), QStringLiteral("exclamation-triangle"),
                               {}, t("Clear all"), true};
        ConfirmDialog::ask(this, options, [this] {
            m_till.heldSales().clearHeldSales();
            m_till.cartEdited();
            reload();
        });
    });
    clearAll->setVisible(!m_till.heldSales().list().isEmpty());
    reload();
}

// Empties the list layout and builds one row per held sale, or a single label when there are none.
// Text typed into an open rename field is lost here unless it was stored before.
void HeldSalesDialog::reload()
{
    while (QLayoutItem *item = m_list->takeAt(0)) {
        // Taking an item out of a layout does not delete its widget, so both have to go. Deleting
        // the row widget also removes its buttons, its layouts and the handlers connected to them.
        delete item->widget();
        delete item;
    }
    if (m_till.heldSales().list().isEmpty()) {
        auto *empty = new QLabel(t("No held sales"));
        empty->setObjectName(QStringLiteral("tillEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        m_list->addWidget(empty);
        return;
    }
    for (const HeldSale &held : m_till.heldSales().list()) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("heldSale_") + held.id);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QVBoxLayout;
        // The handlers capture this copy of the id, since `held` is only a reference for the
        // length of the loop.
        const QString id = held.id;
        // At most one row matches, so starting a rename on a second entry turns the first one back
        // into a label.
        if (m_renaming == id) {
            // The title turns into a field: Enter or the check saves, Escape or the cross cancels.
            auto *editRow = new QHBoxLayout;
            auto *field = new QLineEdit(held.label.toString());
            field->setObjectName(QStringLiteral("heldRename"));
            field->setPlaceholderText(t("Reference (optional)"));
            field->setMinimumHeight(32);
            auto *save = new QToolButton;
            save->setIcon(KitIcons::icon(QStringLiteral("check"), {}, 16));
            save->setToolTip(t("Save"));
            save->setAutoRaise(true);
            auto *cancel = new QToolButton;
            cancel->setIcon(KitIcons::icon(QStringLiteral("close"), {}, 16));
            cancel->setToolTip(t("Cancel"));
            cancel->setAutoRaise(true);
            editRow->addWidget(field, 1);
            editRow->addWidget(save);
            editRow->addWidget(cancel);
            texts->addLayout(editRow);
            // Stores the text first, then clears m_renaming, so the rebuilt row shows a label with
            // the new title. An emptied field is stored as well, and titleOf() then falls back to
            // the customer's name.
            const auto commit = [this, id, field] {
                m_till.heldSales().updateHeldSale(id, field->text());
                m_renaming.clear();
                // The signal comes from the field or button inside the row that reload() deletes,
                // so the rebuild waits until the handler has returned. With the dialog as context,
                // the call is dropped if the dialog is gone by then.
                QTimer::singleShot(0, this, &HeldSalesDialog::reload);
            };
            const auto drop = [this] {
                m_renaming.clear();
                QTimer::singleShot(0, this, &HeldSalesDialog::reload);
            };
            connect(field, &QLineEdit::returnPressed, this, commit);
            connect(save, &QToolButton::clicked, this, commit);
            connect(cancel, &QToolButton::clicked, this, drop);
            // Works only while the field has the focus. It takes Escape before the dialog does,
            // which would otherwise close on that key.
            auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), field, nullptr, nullptr, Qt::WidgetShortcut);
            connect(escape, &QShortcut::activated, this, drop);
            // The row is not in the dialog yet at this point, so the focus is set on the next turn
            // of the event loop. The field is the timer's context: if another reload deletes it
            // first, nothing runs.
            QTimer::singleShot(0, field, [field] {
                field->setFocus();
                field->selectAll();
            });
        } else {
            auto *title = new QLabel(titleOf(held));
            title->setObjectName(QStringLiteral("tillFigureValue"));
            texts->addWidget(title);
        }
        // A creation time that gives no relative text leaves the part after the last separator
        // blank.
        auto *meta = new QLabel(t("{n} items", {{"n", num::shortest(held.count)}}) + QStringLiteral(" · ") +
                                TillStyle::isolated(formatMoney(held.total)) + QStringLiteral(" · ") +
                                formatRelativeTime(held.createdAt).value_or(QString()));
        meta->setObjectName(QStringLiteral("tillMuted"));
        texts->addWidget(meta);
        layout->addLayout(texts, 1);
        auto *renameButton = new QToolButton;
        renameButton->setObjectName(QStringLiteral("renameHeld"));
        renameButton->setIcon(KitIcons::icon(QStringLiteral("pencil"), {}, 16));
        renameButton->setToolTip(t("Rename"));
        renameButton->setAutoRaise(true);
        auto *remove = new QToolButton;
        remove->setIcon(KitIcons::icon(QStringLiteral("trash"), {}, 16));
        remove->setToolTip(t("Delete"));
        remove->setAutoRaise(true);
        auto *resumeButton = new QPushButton(t("Resume"));
        resumeButton->setProperty("variant", "primary");
        // A push button in a dialog can otherwise become its default button, and Enter in the
        // rename field would then resume a sale.
        resumeButton->setAutoDefault(false);
        layout->addWidget(renameButton);
        layout->addWidget(remove);
        layout->addWidget(resumeButton);
        // After the click has returned: the reload replaces the button itself.
        connect(renameButton, &QToolButton::clicked, this, [this, id] { QTimer::singleShot(0, this, [this, id] { rename(id); }); });
        connect(resumeButton, &QPushButton::clicked, this, [this, id] { resume(id); });
        connect(remove, &QToolButton::clicked, this, [this, id] {
            ConfirmOptions options{t("Danger Zone"), t("Delete this held sale? This cannot be undone."),
                                   QStringLiteral("exclamation-triangle"), {}, t("Delete"), true};
            ConfirmDialog::ask(this, options, [this, id] {
                // Ends the rename along with its entry, so m_renaming does not keep the id of a
                // deleted sale.
                if (m_renaming == id)
                    m_renaming.clear();
                m_till.heldSales().discardHeldSale(id);
                m_till.cartEdited();
                reload();
            });
        });
        m_list->addWidget(row);
    }
}

// Only an empty label falls through to the customer's name; a label of spaces counts as a title.
QString HeldSalesDialog::titleOf(const HeldSale &held)
{
    if (!held.label.toString().isEmpty())
        return held.label.toString();
    const QString customer = TillSession::customerName(held.customerId);
    return customer.isEmpty() ? t("Untitled sale") : customer;
}

// Rebuilds the list at once, so a click handler on a row must defer this call as the pencil does.
// An id that is not in the list opens no field.
void HeldSalesDialog::rename(const QString &id)
{
    m_renaming = id;
    reload();
}

// With an empty cart the sale is resumed directly. Otherwise the cart is parked first, and only
// from the confirmation's callback.
void HeldSalesDialog::resume(const QString &id)
{
    if (m_till.cart().isEmpty()) {
        m_till.resume(id);
        accept();
        return;
    }
    ConfirmOptions options{t("Resume sale"), t("You have an active sale. Hold it before resuming the selected one?"),
                           QStringLiteral("info-circle"), {}, t("Hold & resume"), false};
    ConfirmDialog::ask(this, options, [this, id] {
        // The hold has to come before the resume: in the other order it would act on the cart
        // after the chosen sale was brought back. The parked cart is labelled with its customer's
        // name.
        m_till.hold(TillSession::customerName(m_till.cart().pos().customerId));
        m_till.resume(id);
        accept();
    });
}
