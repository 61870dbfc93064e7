/*
 * Lists recent sales with buttons to print one again or refund it. The constructor builds the
 * fixed parts once, and load() rebuilds the rows at the start, after a pause in typing and when a
 * refund reports back. The list layout keeps one order that the methods rely on: m_rows sale rows
 * first, then the empty label, then a stretch. Printing goes through the installed after-sale
 * steps and closes the dialog.
 */
#include "app/pos/ui/RecentInvoicesDialog.h"

#include "app/data/DocumentNumbers.h"
#include "app/data/SaleStatus.h"
#include "app/i18n/Translator.h"
#include "app/pos/AfterSaleSequence.h"
#include "app/pos/SaleRecords.h"
#include "app/pos/TillAfterSaleSteps.h"
#include "app/pos/ui/TillRefundOpener.h"
#include "app/pos/ui/TillStyle.h"
#include "app/printing/PrintSettings.h"
#include "app/rules/Formatting.h"
#include "app/shell/AuthStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/MenuIcons.h"
#include "app/shell/ui/SearchInput.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

RecentInvoicesDialog::RecentInvoicesDialog(PageSession &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("recentInvoicesDialog"));
    // The dialog frees itself when closed, so a callback that may outlive it needs a guarded
    // pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setMinimumSize(560, 520);
    TillStyle::apply(this);
    const DialogFrame frame = DialogFrame::build(this, t("Latest invoices"));
    m_search = new QLineEdit;
    m_search->setPlaceholderText(t("Search by invoice number"));
    SearchInput::limit(m_search);
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(34);
    frame.body->addWidget(m_search);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(6);
    m_empty = new QLabel;
    m_empty->setObjectName(QStringLiteral("tillEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_list->addWidget(m_empty);
    // The label and this stretch stay the last two items; load() clears everything before them.
    m_list->addStretch();
    scroll->setWidget(content);
    frame.body->addWidget(scroll, 1);
    auto *close = new QPushButton(t("Close"));
    close->setProperty("variant", "outlined");
    frame.footer->addStretch();
    frame.footer->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(250);
    connect(m_debounce, &QTimer::timeout, this, &RecentInvoicesDialog::load);
    // Each change restarts the 250 ms timer, so typing five digits quickly runs one query, not
    // five.
    connect(m_search, &QLineEdit::textChanged, m_debounce, qOverload<>(&QTimer::start));
    load();
    m_search->setFocus();
}

void RecentInvoicesDialog::load()
{
    // Stops at two items to spare the empty label and the stretch. takeAt only detaches an item,
    // so the row widget and its layout item are deleted separately; the row takes its labels and
    // buttons with it.
    while (m_list->count() > 2) {
        QLayoutItem *item = m_list->takeAt(0);
        delete item->widget();
        delete item;
    }
    const QString text = m_search->text().trimmed();
    SqlRows rows;
    try {
        // A blank search passes a null value rather than an empty text.
        rows = SaleRecords::recentSales(12, text.isEmpty() ? QVariant() : QVariant(text));
    } catch (const std::exception &error) {
        qWarning().noquote() << "loading recent invoices failed" << error.what();
        ErrorToast::show(error);
    }
    // refundButtons() walks exactly this many items, so it has to match the rows inserted below.
    m_rows = int(rows.size());
    m_empty->setText(text.isEmpty() ? t("No invoices yet") : t("No results found"));
    m_empty->setVisible(rows.isEmpty());
    const bool mayRefund = m_session.auth().hasPermission(QStringLiteral("sales_returns.create"));
    int at = 0;
    for (const SqlRow &sale : rows) {
        auto *row = new QPushButton;
        row->setObjectName(QStringLiteral("recentInvoiceRow"));
        row->setProperty("variant", "outlined");
        // A push button takes its size hint from its own text and icon, not from a layout placed
        // inside it, so the height for the two text lines is set by hand.
        row->setMinimumHeight(54);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(12, 6, 8, 6);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *number = new QLabel(numbering::formatInvoiceNumber(sale.toInt("invoice_number")));
        number->setObjectName(QStringLiteral("tillFigureValue"));
        QString customer = sale.text("customer_name");
        // The name shown falls back from the customer's name to the business name, then to the
        // walk-in text.
        if (customer.isEmpty())
            customer = sale.text("customer_business_name");
        if (customer.isEmpty())
            customer = t("Walk-in customer");
        // A name in another script than the page's stays one run, the line reads in the page's direction.
        auto *who = new QLabel(TillStyle::inPageDirection(TillStyle::isolated(customer) + QStringLiteral(" · ") +
                                                          formatRelativeTime(sale.value("invoice_date")).value_or(QString())));
        who->setObjectName(QStringLiteral("tillMuted"));
        texts->addWidget(number);
        texts->addWidget(who);
        layout->addLayout(texts, 1);
        auto *total = new QLabel(formatMoney(sale.value("grand_total")));
        total->setObjectName(QStringLiteral("tillFigureValue"));
        layout->addWidget(total);
        auto *print = new QPushButton(t("Print"));
        print->setProperty("variant", "text");
        print->setIcon(KitIcons::icon(QStringLiteral("print"), {}, 16));
        layout->addWidget(print);
        // Copied out because the handlers below run after the local rows are gone.
        const qint64 id = sale.toInt("id");
        if (mayRefund) {
            auto *refund = new QPushButton(t("Refund"));
            // refundButtons() finds the button by this name.
            refund->setObjectName(QStringLiteral("refundSale"));
            refund->setProperty("variant", "text");
            refund->setIcon(QIcon(MenuIcons::pixmap(QStringLiteral("undo"), UiTheme::colors().text, 16, devicePixelRatioF())));
            // Only a completed sale has goods to give back.
            refund->setEnabled(sale.text("status") == storedText(SaleStatus::Completed) && TillRefundOpener::installed());
            layout->addWidget(refund);
            connect(refund, &QPushButton::clicked, this, [this, id] {
                // The refund may finish after this dialog has closed and deleted itself; the
                // guarded pointer is then null and the reload is skipped.
                TillRefundOpener::open(m_session, id, this, [self = QPointer<RecentInvoicesDialog>(this)] {
                    if (self)
                        self->load();
                });
            });
        }
        // Shared by the row and its "Print" button, so a click on either prints the sale. accept()
        // comes last because it closes the dialog.
        const auto reprintThis = [this, id] {
            reprint(m_session, id);
            accept();
        };
        connect(print, &QPushButton::clicked, this, reprintThis);
        connect(row, &QPushButton::clicked, this, reprintThis);
        // Inserting at a rising index keeps the query's order and leaves the empty label and the
        // stretch at the end.
        m_list->insertWidget(at++, row);
    }
}

// Gives the buttons in row order, disabled ones included. Without the refund permission no row has
// one, so the list is empty.
QList<QPushButton *> RecentInvoicesDialog::refundButtons() const
{
    QList<QPushButton *> buttons;
    for (int i = 0; i < m_rows; ++i)
        if (auto *button = m_list->itemAt(i)->widget()->findChild<QPushButton *>(QStringLiteral("refundSale")))
            buttons.append(button);
    return buttons;
}

void RecentInvoicesDialog::reprint(PageSession &session, qint64 saleId)
{
    // Must come before installed() is read, so that the steps for this session are in place.
    TillAfterSaleSteps::installFor(session);
    const auto steps = std::dynamic_pointer_cast<TillAfterSaleSteps>(AfterSaleSequence::installed());
    // Does nothing when no sequence is installed or it is of another type.
    if (!steps)
        return;
    // With the print mode "stop" the reprint is asked for as "preview"; in other modes no override
    // is passed.
    const bool stopped = PrintSettings::fromStore(session.settings()).printMode() == QLatin1String("stop");
    steps->reprint(saleId, stopped ? std::optional<QString>(QStringLiteral("preview")) : std::nullopt);
}
