/*
 * Builds a modal form for one shift and hands its values to the shift store. A row passed at
 * construction fills the fields and goes along with the save as the record to update; without one
 * the form starts at the present minute with an opening balance of 0. Save runs validate(), and
 * only when that passes are the fields gathered and written. A successful write closes the dialog
 * and then emits saved() with the id, on which the shifts page reloads its list; a failed one
 * leaves the dialog open with the input in place.
 */
#include "app/operations/ui/ShiftFormDialog.h"

#include "app/core/Clock.h"
#include "app/i18n/Translator.h"
#include "app/offers/ui/FormDateTime.h"
#include "app/operations/ShiftStore.h"
#include "app/rules/FailureText.h"
#include "app/shell/PageSession.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormTextarea.h"
#include "app/shell/ui/SmallViewport.h"
#include "app/shell/ui/ToastService.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

ShiftFormDialog::ShiftFormDialog(PageSession &session, std::optional<SqlRow> shift, QWidget *parent)
    : QDialog(parent), m_session(session), m_shift(std::move(shift)),
      m_start(new FormDateTime(QStringLiteral("start_time"), this)), m_end(new FormDateTime(QStringLiteral("end_time"), this)),
      m_opening(new FormNumber(QStringLiteral("opening_balance"), 2, false, this)),
      m_notes(new FormTextarea(QStringLiteral("notes"), 500, 3, this)), m_save(new QPushButton(t("Save"), this))
{
    setObjectName(QStringLiteral("ShiftFormDialog"));
    setModal(true);
    const bool small = SmallViewport::isSmall(parent);
    setMinimumWidth(SmallViewport::dialogWidth(parent, 640));
    const DialogFrame frame = DialogFrame::build(this, t(m_shift ? QStringLiteral("Edit Record") : QStringLiteral("Add New")),
                                                 t(m_shift ? QStringLiteral("Update the information and save your changes")
                                                           : QStringLiteral("Open a new cashier shift")));
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    frame.body->addLayout(grid);
    int row = 0;
    // The list is taken as the store holds it; ShiftsPage calls loadCashiers() before it opens
    // this form. With an empty list the field is not made and m_cashier stays null, so code
    // outside this block has to test the pointer.
    const SqlRows &cashiers = session.store<ShiftStore>().cashiers();
    if (!cashiers.isEmpty()) {
        m_cashier = new FormSelect(QStringLiteral("user_id"), this);
        m_cashier->setLabel(t("Cashier"));
        m_cashier->setPlaceholder(t("Cashier"));
        SelectOptions options;
        for (const SqlRow &cashier : cashiers)
            options.append({cashier.value("id"), cashier.text("name"), {}, {}});
        m_cashier->setOptions(options);
        grid->addWidget(m_cashier, row++, 0, 1, 2);
    }
    m_start->setLabel(t("Start Time"));
    m_start->setRequired(true);
    m_end->setLabel(t("End Time"));
    m_opening->setLabel(t("Opening Balance"));
    m_notes->setLabel(t("Notes"));
    SmallViewport::pair(grid, row, m_start, m_end, small);
    grid->addWidget(m_opening, row++, 0, 1, 2);
    grid->addWidget(m_notes, row, 0, 1, 2);

    if (m_shift) {
        if (m_cashier)
            m_cashier->setValue(m_shift->value("user_id"));
        m_start->setValue(m_shift->value("start_time"));
        m_end->setValue(m_shift->value("end_time"));
        m_opening->setValue(m_shift->value("opening_balance"));
        m_notes->setValue(m_shift->value("notes"));
    } else {
        QDateTime now = Clock::current().now().toLocalTime();
        // Seconds and milliseconds are dropped: 14:37:52.318 becomes 14:37:00.000.
        now.setTime(QTime(now.time().hour(), now.time().minute()));
        m_start->setValue(now);
        m_opening->setValue(0);
    }

    auto *cancel = new QPushButton(t("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save->setProperty("variant", QStringLiteral("primary"));
    connect(m_save, &QPushButton::clicked, this, &ShiftFormDialog::submit);
    frame.footer->addStretch(1);
    frame.footer->addWidget(cancel);
    frame.footer->addWidget(m_save);
}

// Goes through all the checks before returning, so one click marks each bad field. Fields that
// pass are cleared, since an error from an earlier attempt would otherwise stay on them.
bool ShiftFormDialog::validate()
{
    bool valid = true;
    const QDateTime start = m_start->value().toDateTime();
    const QDateTime end = m_end->value().toDateTime();
    if (!start.isValid()) {
        m_start->setError(t("validate.required", {{QStringLiteral("field"), m_start->title()}}));
        valid = false;
    } else {
        m_start->clearError();
    }
    // The order is compared only when both times are valid. A missing end passes, and with a
    // missing start only the start field shows an error.
    if (start.isValid() && end.isValid() && end < start) {
        m_end->setError(t("End time must be after start time"));
        valid = false;
    } else {
        m_end->clearError();
    }
    const QVariant opening = m_opening->value();
    if (opening.isValid() && !opening.isNull() && opening.toDouble() < 0) {
        m_opening->setError(t("validate.numeric", {{QStringLiteral("field"), m_opening->title()}}));
        valid = false;
    } else {
        m_opening->clearError();
    }
    return valid;
}

void ShiftFormDialog::submit()
{
    if (!validate())
        return;
    ShiftForm form;
    form.startTime = m_start->value();
    form.endTime = m_end->value();
    // Without a cashier field an edited shift keeps the user_id of its row, and a new one passes
    // an invalid QVariant to the store.
    form.userId = m_cashier ? m_cashier->value() : (m_shift ? m_shift->value("user_id") : QVariant());
    form.openingBalance = m_opening->value();
    form.notes = m_notes->value().toString();
    m_save->setEnabled(false);
    try {
        const qint64 id = m_session.store<ShiftStore>().createOrUpdate(form, m_shift);
        ToastService::current().recordSaved(m_shift.has_value());
        m_save->setEnabled(true);
        // The dialog is already hidden when the listeners of saved() run. ShiftsPage sets
        // WA_DeleteOnClose, but Qt defers that deletion to the event loop, so the object still
        // exists for the emit.
        accept();
        emit saved(id);
    } catch (const std::exception &error) {
        m_save->setEnabled(true);
        QMessageBox::warning(this, t("Rejected Proccess"), FailureText::forUser(error));
    }
}
