/*
 * Sets up a button whose trigger decides its text, look and required right, and opens the matching
 * stock entry form on a click. The constructor keeps the trigger and the row, and openDialog()
 * reads them to choose which argument of the dialog the row fills. The dialog's saved signal is
 * passed on as the button's own, so an owner can listen to the button alone.
 */
#include "app/catalog/ui/StockMovementButton.h"

#include "app/catalog/ui/StockMovementDialog.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/CanGuard.h"
#include "app/shell/ui/KitIcons.h"

StockMovementButton::StockMovementButton(PageSession &session, Trigger trigger, std::optional<SqlRow> row,
                                         QWidget *parent)
    : QPushButton(parent), m_session(session), m_trigger(trigger), m_row(std::move(row))
{
    switch (trigger) {
    case Trigger::AddNew:
        setText(t("Add New"));
        setProperty("variant", "primary");
        can(this, QStringLiteral("stock_movements.create"));
        break;
    case Trigger::ManageStock:
        setText(t("Manage Stock"));
        setIcon(QIcon(KitIcons::fromPath(QStringLiteral("<path d=\"M3 7.5l9-4.5 9 4.5v9l-9 4.5-9-4.5z\"/>"
                                                         "<path d=\"M3 7.5l9 4.5 9-4.5M12 12v9\"/>"),
                                          palette().buttonText().color(), 18, devicePixelRatioF())));
        setProperty("variant", "outlined");
        can(this, QStringLiteral("stock_movements.create"));
        break;
    case Trigger::Edit:
        setText(t("Edit"));
        setProperty("variant", "outlined");
        can(this, QStringLiteral("stock_movements.edit"));
        break;
    }
    connect(this, &QPushButton::clicked, this, &StockMovementButton::openDialog);
}

StockMovementDialog *StockMovementButton::openDialog()
{
    // The row goes in as the movement for Edit but as the product for ManageStock; swapping the
    // two arguments would turn a new entry into an edit.
    auto *dialog = m_trigger == Trigger::Edit ? new StockMovementDialog(m_session, m_row, std::nullopt, window())
                   : m_trigger == Trigger::ManageStock ? new StockMovementDialog(m_session, std::nullopt, m_row, window())
                                                       : new StockMovementDialog(m_session, std::nullopt, std::nullopt, window());
    // The dialog deletes itself on closing, so a caller may use the returned pointer only while it
    // is open.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &StockMovementDialog::saved, this, &StockMovementButton::saved);
    dialog->open();
    return dialog;
}
