#include "app/pos/ui/HeldSalesDialog.h"

#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/pos/TillSession.h"
#include "app/pos/ui/TillStyle.h"
#include "app/shell/Formatting.h"
#include "app/shell/ui/ConfirmDialog.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/KitIcons.h"

#include <QHBoxLayout>
#include <QLabel>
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

void HeldSalesDialog::reload()
{
    while (QLayoutItem *item = m_list->takeAt(0)) {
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
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QVBoxLayout;
        const QString label = held.label.toString().isEmpty() ? t("Untitled sale") : held.label.toString();
        auto *title = new QLabel(label);
        title->setObjectName(QStringLiteral("tillFigureValue"));
        auto *meta = new QLabel(t("{n} items", {{"n", num::shortest(held.count)}}) + QStringLiteral(" · ") + formatMoney(held.total) +
                                QStringLiteral(" · ") + formatRelativeTime(held.createdAt).value_or(QString()));
        meta->setObjectName(QStringLiteral("tillMuted"));
        texts->addWidget(title);
        texts->addWidget(meta);
        layout->addLayout(texts, 1);
        auto *remove = new QToolButton;
        remove->setIcon(KitIcons::icon(QStringLiteral("trash"), {}, 16));
        remove->setToolTip(t("Delete"));
        remove->setAutoRaise(true);
        auto *resumeButton = new QPushButton(t("Resume"));
        resumeButton->setProperty("variant", "primary");
        layout->addWidget(remove);
        layout->addWidget(resumeButton);
        const QString id = held.id;
        connect(resumeButton, &QPushButton::clicked, this, [this, id] { resume(id); });
        connect(remove, &QToolButton::clicked, this, [this, id] {
            ConfirmOptions options{t("Danger Zone"), t("Delete this held sale? This cannot be undone."),
                                   QStringLiteral("exclamation-triangle"), {}, t("Delete"), true};
            ConfirmDialog::ask(this, options, [this, id] {
                m_till.heldSales().discardHeldSale(id);
                m_till.cartEdited();
                reload();
            });
        });
        m_list->addWidget(row);
    }
}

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
        m_till.hold();
        m_till.resume(id);
        accept();
    });
}
