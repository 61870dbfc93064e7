/*
 * Edits the components of a combo as rows of a product select and a quantity, and shows their
 * estimated cost. m_rows is the list the widgets are built from, and m_widgets holds the live
 * editors, which may be ahead of it. A change to the list therefore first reads the editors back
 * through rows, alters m_rows and then has rebuild recreate all row widgets. The scan field and
 * the camera both go through addByCode.
 */
#include "app/catalog/ui/ComboSection.h"

#include "app/catalog/FormValue.h"
#include "app/catalog/ProductLookups.h"
#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/BarcodeScanButton.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/ScanInput.h"
#include "app/shell/ui/ToastService.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

ComboSection::ComboSection(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("comboSection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_scan = new QLineEdit;
    m_scan->setObjectName(QStringLiteral("componentScan"));
    m_scan->setPlaceholderText(t(QStringLiteral("Scan a barcode to add a component")));
    connect(ScanInput::attach(m_scan), &ScanInput::entered, this, [this](const QString &code) {
        if (code.trimmed().isEmpty())
            return;
        const ComboScan::Result result = addByCode(code);
        if (!result.found)
            ToastService::current().warn(t(QStringLiteral("Not Found")), result.message, 2500);
    });
    // The camera keeps scanning: every code goes through the same look-up and shows its verdict.
    m_camera = new BarcodeScanButton;
    m_camera->setObjectName(QStringLiteral("componentCamera"));
    m_camera->setContinuous(true);
    m_camera->setAlways(true);
    // Returns the verdict to the scanner instead of raising a toast as the scan field does.
    m_camera->setHandler([this](const QString &code) {
        const ComboScan::Result result = addByCode(code);
        return ScanReply(result.found, result.message);
    });
    m_error = new QLabel;
    m_error->setStyleSheet(QStringLiteral("color: #ef4444;"));
    m_error->hide();
    m_rowsHost = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rowsHost);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(6);
    auto *add = new QPushButton(t(QStringLiteral("Add Component")));
    add->setObjectName(QStringLiteral("addComponent"));
    add->setProperty("variant", "outlined");
    add->setIcon(KitIcons::icon(QStringLiteral("plus")));
    connect(add, &QPushButton::clicked, this, [this] {
        // Reads the editors back first, because rebuild draws from m_rows alone and would lose
        // quantities typed since the last build. The new row has no product yet and quantity 1.
        m_rows = rows();
        m_rows.append({QVariant(), 1});
        rebuild();
    });
    m_cost = new QLabel;
    m_cost->setObjectName(QStringLiteral("comboCost"));
    auto *scanRow = new QHBoxLayout;
    scanRow->setSpacing(6);
    scanRow->addWidget(m_scan, 1);
    scanRow->addWidget(m_camera);
    layout->addLayout(scanRow);
    layout->addWidget(m_error);
    layout->addWidget(m_rowsHost);
    layout->addWidget(add, 0, Qt::AlignLeading);
    layout->addWidget(m_cost);
    refreshCost();
}

// The choices of each select come from the candidates, so the rows are rebuilt, keeping what has
// been entered so far.
void ComboSection::setCandidates(const SqlRows &candidates, const std::optional<qint64> &comboId)
{
    m_candidates = candidates;
    m_comboId = comboId;
    m_rows = rows();
    rebuild();
}

void ComboSection::setScanVisible(bool visible)
{
    m_scan->setVisible(visible);
    m_camera->setAlways(visible);
    if (!visible)
        m_camera->hide();
}

// Replaces the list outright: unlike the other changes it does not read the editors first, so what
// was typed in them is discarded.
void ComboSection::setRows(const QList<ComboComponentRow> &list)
{
    m_rows = list;
    rebuild();
}

// The editors are the source once they exist. Without any, as before the first build or with an
// empty list, m_rows is returned.
QList<ComboComponentRow> ComboSection::rows() const
{
    QList<ComboComponentRow> list;
    for (const auto &[product, quantity] : m_widgets)
        list.append({product->value(), FormValue::number(quantity->text())});
    return m_widgets.isEmpty() ? m_rows : list;
}

// Recreates every row, since a product chosen in one row changes what the others may offer. The
// old rows are hidden at once and deleted later, and m_widgets is cleared so that rows no longer
// reads them.
void ComboSection::rebuild()
{
    for (const auto &[product, quantity] : std::as_const(m_widgets)) {
        product->parentWidget()->hide();
        product->parentWidget()->deleteLater();
    }
    m_widgets.clear();
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const ComboComponentRow row = m_rows.at(i);
        auto *host = new QWidget;
        auto *line = new QHBoxLayout(host);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        auto *product = new FormSelect(QStringLiteral("component_product_id"));
        product->setLabel(t(QStringLiteral("Product")));
        product->setPlaceholder(t(QStringLiteral("Select product")));
        SelectOptions options;
        for (const SqlRow &candidate : std::as_const(m_candidates)) {
            const QVariant id = candidate.value(QStringLiteral("id"));
            bool elsewhere = false;
            // Leaves out products chosen in other rows but keeps the row's own. With A in row 0
            // and B in row 1, row 0 offers A and not B.
            for (qsizetype j = 0; j < m_rows.size(); ++j)
                elsewhere = elsewhere || (j != i && m_rows.at(j).productId == id);
            if (!elsewhere)
                options.append({id, candidate.text(QStringLiteral("name")), candidate.text(QStringLiteral("sku")), {}});
        }
        product->setOptions(options);
        product->setValue(row.productId);
        auto *quantity = new QLineEdit(num::shortest(row.quantity));
        quantity->setPlaceholderText(t(QStringLiteral("Quantity")));
        quantity->setMaximumWidth(120);
        auto *count = new QDoubleValidator(0, 1e12, 4, quantity);
        count->setNotation(QDoubleValidator::StandardNotation);
        // The C locale makes the point the decimal separator whatever the system locale is.
        count->setLocale(QLocale::c());
        quantity->setValidator(count);
        auto *remove = new QToolButton;
        remove->setIcon(KitIcons::icon(QStringLiteral("trash")));
        remove->setToolTip(t(QStringLiteral("Delete")));
        line->addWidget(product, 1);
        line->addWidget(quantity, 0, Qt::AlignBottom);
        line->addWidget(remove, 0, Qt::AlignBottom);
        m_rowsLayout->addWidget(host);
        host->show();
        m_widgets.append({product, quantity});
        // Typing a quantity updates the cost but not m_rows; the text stays in the editor until
        // rows reads it.
        connect(quantity, &QLineEdit::textChanged, this, &ComboSection::refreshCost);
        // Connected after setValue above, so filling the select does not start another rebuild.
        // The rebuild is queued because it discards the very select whose signal is being handled.
        connect(product, &FormField::valueChanged, this, [this] {
            m_rows = rows();
            QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
        });
        // `i` is the row's position when it was built, and the size check keeps removeAt within
        // the list. The rebuild is queued here too, as it discards the clicked button.
        connect(remove, &QToolButton::clicked, this, [this, i] {
            m_rows = rows();
            if (i < m_rows.size())
                m_rows.removeAt(i);
            QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
        });
    }
    refreshCost();
}

// Sums cost price times quantity over the rows: 4 at 2.5 and 1 at 10 give 20. A row without a
// product, or whose product is not among the candidates, adds nothing. The null test is needed
// because a null id would convert to 0.
double ComboSection::estimatedCost() const
{
    double sum = 0;
    for (const ComboComponentRow &row : rows()) {
        for (const SqlRow &candidate : m_candidates) {
            if (!row.productId.isNull() && candidate.toInt(QStringLiteral("id")) == row.productId.toLongLong())
                sum += candidate.toDouble(QStringLiteral("cost_price")) * row.quantity;
        }
    }
    return sum;
}

void ComboSection::refreshCost()
{
    m_cost->setText(t(QStringLiteral("Estimated cost from components")) + QStringLiteral(": ")
                    + num::toFixed(estimatedCost(), m_digits));
}

// The editors are read back first so that the scan is applied to the quantities as typed. The
// widgets are rebuilt only when the code is found, so a failed scan leaves the editors in place.
ComboScan::Result ComboSection::addByCode(const QString &code)
{
    m_rows = rows();
    const ComboScan::Result result = ComboScan::add(code, m_candidates, m_rows, [this](const QString &text) {
        return ProductLookups::findProductByCode(text, m_columns);
    });
    if (result.found)
        rebuild();
    return result;
}

// An empty message hides the label, which clears the error.
void ComboSection::setError(const QString &message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}
