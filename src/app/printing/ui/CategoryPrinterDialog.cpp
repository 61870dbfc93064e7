/*
 * Builds the form that ties a printer to categories and keeps a printer from being linked twice.
 * The constructor adds the fields, loads the category options, installs the uniqueness checks and
 * only then fills in the record. Printer names arrive separately through showPrinters(), which may
 * be called again whenever a new list is known. The dialog keeps a reference to the store, which
 * must outlive it.
 */
#include "app/printing/ui/CategoryPrinterDialog.h"

#include "app/i18n/Translator.h"
#include "app/printing/CategoryPrinterListStore.h"
#include "app/printing/TicketRouting.h"
#include "app/shell/ui/FormChipsSelect.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormSwitch.h"

#include <QLabel>
#include <QTimer>

CategoryPrinterDialog::CategoryPrinterDialog(CategoryPrinterListStore &store, const std::optional<SqlRow> &record, QWidget *parent)
    : DialogForm(&store, record, parent), m_printers(store), m_noPrinters(new QLabel)
{
    setObjectName(QStringLiteral("categoryPrinterDialog"));
    if (!isEditing()) {
        auto *hint = new QLabel(t("Link categories to a printer so their products print automatically after each sale"));
        hint->setObjectName(QStringLiteral("fieldNote"));
        hint->setWordWrap(true);
        addWidget(hint, 2);
    }
    m_noPrinters->setObjectName(QStringLiteral("fieldError"));
    m_noPrinters->setWordWrap(true);
    m_noPrinters->setText(t("No printers were found. Connect a printer to Windows and reopen this dialog."));
    m_noPrinters->hide();
    addWidget(m_noPrinters, 2);
    auto *printer = addField(new FormSelect(QStringLiteral("printer_name")), 2);
    printer->setLabel(t("Printer Name"));
    printer->setRequired(true);
    auto *categories = addField(new FormChipsSelect(QStringLiteral("category_ids")), 2);
    categories->setLabel(t("Categories"));
    categories->setRequired(true);
    categories->setPlaceholder(t("Select Categories"));
    addField(new FormSwitch(QStringLiteral("is_active")), 2);

    // Passed to the lookups so that the record being edited is not counted against itself; empty
    // for a new link.
    const std::optional<qint64> editingId = isEditing() ? std::optional<qint64>(record->toInt("id")) : std::nullopt;
    // A failed lookup is only logged: the dialog still opens, though the category options or the
    // held-back ids may then be missing.
    try {
        SelectOptions options;
        for (const SqlRow &row : store.activeCategories())
            options.append({row.value("id"), row.text("name"), {}, {}});
        categories->setOptions(options);
        QVariantList held;
        for (double id : store.links().usedCategoryIds(editingId))
            held.append(qint64(id));
        categories->setHeldBack(held);
    } catch (const std::exception &error) {
        qWarning("categories not listed: %s", error.what());
    }
    setDefaults({{"is_active", 1}, {"category_ids", QVariantList()}});
    setFailureStyle(FailureStyle::Alert);
    // Returns messages keyed by field name. An empty printer name is skipped here, as the required
    // flag on the field deals with it.
    setRules([this, editingId](const CheckedMap &form) {
        QHash<QString, QString> refused;
        const QString name = form.value(QStringLiteral("printer_name")).toString().trimmed();
        try {
            if (!name.isEmpty() && !m_printers.links().isUnique(QStringLiteral("printer_name"), name, editingId))
                refused.insert(QStringLiteral("printer_name"), t("This printer is already configured"));
        } catch (const std::exception &error) {
            qWarning("printer uniqueness not checked: %s", error.what());   // the unique index still refuses
        }
        return refused;
    });
    // The printer is tested 500 ms after it changes, as the user picks, not only on Save.
    auto *check = new QTimer(this);
    check->setSingleShot(true);
    check->setInterval(UniqueDelayMs);
    connect(printer, &FormField::valueChanged, check, qOverload<>(&QTimer::start));
    connect(check, &QTimer::timeout, this, [this, printer, editingId] {
        const QString name = printer->value().toString().trimmed();
        try {
            if (!name.isEmpty() && !m_printers.links().isUnique(QStringLiteral("printer_name"), name, editingId))
                printer->setError(t("This printer is already configured"));
            else if (printer->errorMessage() == t("This printer is already configured"))
                printer->clearError();
        } catch (const std::exception &error) {
            qWarning("printer uniqueness not checked: %s", error.what());
        }
    });
    fill();
    if (isEditing()) {
        // Set after fill(), because the record's stored value has to go through parseCategoryIds()
        // to become the list of whole-number ids that the options use.
        QVariantList ids;
        for (double id : TicketRouting::parseCategoryIds(record->value(QStringLiteral("category_ids"))))
            ids.append(qint64(id));
        categories->setValue(ids);
    }
    showPrinters({});
}

// Rebuilds the options around the current choice: the value is read before setOptions() and set
// again after it. With a record on "C" and the names "A" and "B", the options become C, A, B; if
// "C" is listed it is not added twice. The notice depends on `names` alone, so the record's own
// printer does not hide it.
void CategoryPrinterDialog::showPrinters(const QStringList &names)
{
    auto *printer = static_cast<FormSelect *>(field(QStringLiteral("printer_name")));
    const QString current = isEditing() ? record()->text(QStringLiteral("printer_name")) : QString();
    SelectOptions options;
    if (!current.isEmpty() && !names.contains(current))
        options.append({current, current, {}, {}});
    for (const QString &name : names)
        options.append({name, name, {}, {}});
    const QVariant value = printer->value();
    printer->setOptions(options);
    printer->setValue(value);
    m_noPrinters->setVisible(names.isEmpty());
}
