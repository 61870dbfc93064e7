/*
 * Shows a modal table of label rows for a purchase and sends the chosen counts to the label
 * printer. The constructor turns the purchase lines into m_rows and builds one table row with a
 * spin box for each. From then on m_rows is the shared state: the spin boxes write their counts
 * into it, the total is summed from it, and rowsToPrint() copies from it when printing. install()
 * puts the dialog behind PurchaseLabelsOpener, so the purchases list can open it without knowing
 * this class.
 */
#include "app/printing/ui/PrintLabelsDialog.h"

#include "app/i18n/Translator.h"
#include "app/printing/LabelDocument.h"
#include "app/printing/LabelPrinter.h"
#include "app/printing/LabelRows.h"
#include "app/printing/PrintDispatch.h"
#include "app/printing/PrintSettings.h"
#include "app/printing/ui/PurchaseLabelsOpener.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/KitIcons.h"
#include "host/print/engine/DocumentRenderer.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

PrintLabelsDialog::PrintLabelsDialog(PageSession &session, const QList<PurchaseLabelLine> &lines, QWidget *parent)
    : QDialog(parent), m_session(session), m_table(new QTableWidget(0, 3)), m_total(new QLabel),
      m_print(new QPushButton(t(QStringLiteral("Print"))))
{
    setObjectName(QStringLiteral("printLabelsDialog"));
    setModal(true);
    setMinimumWidth(560);
    const DialogFrame frame = DialogFrame::build(this, t(QStringLiteral("Print Barcode Labels")),
                                                 t(QStringLiteral("Labels are printed with the options saved on the Barcode Labels page; the count defaults to the received quantity")));
    // A failure while reading the rows is shown as a toast and leaves m_rows empty. The dialog
    // still opens, with the empty text in place of the table and Print disabled.
    try {
        m_rows = labelrows::forLines(lines);
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
    m_table->setObjectName(QStringLiteral("purchaseLabels"));
    m_table->setHorizontalHeaderLabels({t(QStringLiteral("Product")), t(QStringLiteral("Sale Price")), t(QStringLiteral("Labels Count"))});
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const LabelRow &row = m_rows.at(r);
        m_table->setItem(r, 0, new QTableWidgetItem(QStringLiteral("%1\n%2").arg(row.name, row.barcode)));
        // A price of 0 is shown as a dash rather than as an amount.
        m_table->setItem(r, 1, new QTableWidgetItem(row.salePrice != 0 ? formatMoney(row.salePrice) : QStringLiteral("-")));
        auto *count = new QSpinBox;
        count->setRange(1, 999);
        // The received quantity is fitted to the box's range: 0 becomes 1 and 1200 becomes 999.
        // The next line writes the result back, because the change signal is not connected yet and
        // the total and the printout read m_rows, not the boxes.
        count->setValue(std::clamp(row.qty, 1, 999));
        m_rows[r].qty = count->value();
        // The row is captured by its index, which stays right because m_rows is neither resized
        // nor reordered after this loop. Code that adds, removes or sorts rows must also rebuild
        // these connections.
        connect(count, &QSpinBox::valueChanged, this, [this, r](int value) {
            m_rows[r].qty = value;
            refreshTotal();
        });
        // The table takes ownership of the spin box here.
        m_table->setCellWidget(r, 2, count);
    }
    m_table->resizeRowsToContents();
    auto *empty = new QLabel(t(QStringLiteral("No products with a barcode on this purchase")));
    empty->setObjectName(QStringLiteral("tableEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    // Exactly one of the table and the empty text is visible.
    m_table->setVisible(!m_rows.isEmpty());
    empty->setVisible(m_rows.isEmpty());
    frame.body->addWidget(m_table, 1);
    frame.body->addWidget(empty);
    frame.body->addWidget(m_total);
    // Codes too dense for the saved sticker print as digits alone: said before Print.
    auto *barsNote = new QLabel(LabelDocument::withoutBarsNote(m_rows, labelOptions()));
    barsNote->setObjectName(QStringLiteral("labelsWithoutBars"));
    barsNote->setWordWrap(true);
    barsNote->setVisible(!barsNote->text().isEmpty());
    frame.body->addWidget(barsNote);

    auto *close = new QPushButton(t(QStringLiteral("Close")));
    close->setProperty("variant", "text");
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    m_print->setObjectName(QStringLiteral("printLabels"));
    m_print->setProperty("variant", "primary");
    m_print->setIcon(KitIcons::icon(QStringLiteral("print"), Qt::white));
    m_print->setEnabled(!m_rows.isEmpty());
    // Printing comes first because it still needs this dialog's rows and session; accept() then
    // closes the dialog.
    connect(m_print, &QPushButton::clicked, this, [this] {
        print();
        accept();
    });
    frame.footer->addStretch();
    frame.footer->addWidget(close);
    frame.footer->addWidget(m_print);
    refreshTotal();
}

void PrintLabelsDialog::install()
{
    // The purchase id is ignored, since the lines carry what the labels need. open() returns at
    // once, so the dialog lives on the heap and WA_DeleteOnClose frees it when it closes.
    PurchaseLabelsOpener::install([](PageSession &session, qint64, const QList<PurchaseLabelLine> &lines, QWidget *parent) {
        auto *dialog = new PrintLabelsDialog(session, lines, parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
}

void PrintLabelsDialog::refreshTotal()
{
    int total = 0;
    for (const LabelRow &row : m_rows)
        total += row.qty;
    m_total->setText(t(QStringLiteral("Total Labels")) + QStringLiteral(": %1").arg(total));
    m_total->setVisible(!m_rows.isEmpty());
}

// Works on copies, so m_rows keeps the rows as they were loaded, apart from the edited counts. The
// expiry setting is read on every call.
QList<LabelRow> PrintLabelsDialog::rowsToPrint() const
{
    const bool allowExpiry = m_session.settings().allowExpiry();
    QList<LabelRow> rows;
    for (const LabelRow &row : m_rows)
        rows.append(LabelPrinter::withLineDates(row, allowExpiry, [](double amount) { return formatMoney(amount); }));
    return rows;
}

QJsonObject PrintLabelsDialog::labelOptions() const
{
    const SettingStore &settings = m_session.settings();
    QJsonObject options = settings.labelOptions();
    // Replaces any store_name held in the saved options; the change is made to the local copy
    // alone.
    options.insert(QStringLiteral("store_name"), settings.storeName());
    return options;
}

void PrintLabelsDialog::print()
{
    // The button is already disabled without rows, but print() is public and can be called
    // directly.
    if (m_rows.isEmpty())
        return;
    LabelPrinter::printLabels(rowsToPrint(), labelOptions(), PrintSettings::fromStore(m_session.settings()), m_session.store<PrintDispatch>(),
                              [](const QString &html, int width) { return DocumentRenderer::renderImage(html, width, 1.0); });
}
