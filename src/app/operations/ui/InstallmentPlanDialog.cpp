/*
 * Builds the form that creates or edits one installment plan and keeps a live preview of what the
 * plan does to a sample price. Field and schedule changes run into refreshPreview, which
 * recomputes the amounts and replaces the preview card. Name edits take a slower path: a timer
 * delays checkUnique, which records its answer in m_nameTaken. Submit runs that check at once,
 * then validate, and only then hands the form to the store. An optional plan row, held for the
 * dialog's lifetime, decides between editing and creating.
 */
#include "app/operations/ui/InstallmentPlanDialog.h"

#include "app/core/Clock.h"
#include "app/i18n/Translator.h"
#include "app/operations/InstallmentPlanRules.h"
#include "app/operations/InstallmentPlanStore.h"
#include "app/operations/ui/FigureSection.h"
#include "app/operations/ui/ScheduleBuilder.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/FormTextarea.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/UiTheme.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace {

QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(UiTheme::colors().muted.name()));
    return label;
}

// Uses up to six significant digits and drops trailing zeros, so 12.50 shows as 12.5% and 10 as
// 10%.
QString percent(double value)
{
    return QString::number(value, 'g', 6) + QStringLiteral("%");
}

} // namespace

// The argument is moved into m_plan in the initialiser list, so the body must test m_plan and not
// plan. Values are filled in before the preview signals are connected, and a single refreshPreview
// at the end covers them.
InstallmentPlanDialog::InstallmentPlanDialog(PageSession &session, std::optional<SqlRow> plan, QWidget *parent)
    : QDialog(parent), m_session(session), m_plan(std::move(plan)), m_name(new FormInput(QStringLiteral("name"), this)),
      m_active(new FormSelect(QStringLiteral("is_active"), this)),
      m_down(new FormNumber(QStringLiteral("down_payment_percent"), 2, false, this)),
      m_interest(new FormNumber(QStringLiteral("interest_percent"), 2, false, this)),
      m_notes(new FormTextarea(QStringLiteral("notes"), 0, 2, this)), m_schedule(new ScheduleBuilder(this)),
      m_price(new FormNumber(QStringLiteral("price"), 2, false, this)), m_previewSlot(new QVBoxLayout),
      m_save(new QPushButton(t("Save"), this))
{
    setObjectName(QStringLiteral("InstallmentPlanDialog"));
    setModal(true);
    setMinimumSize(780, 720);
    const DialogFrame frame = DialogFrame::build(this, t(m_plan ? QStringLiteral("Edit Record") : QStringLiteral("Add New")));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("planFormContent"));
    content->setStyleSheet(QStringLiteral("QWidget#planFormContent { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(12);
    scroll->setWidget(content);
    frame.body->addWidget(scroll, 1);

    column->addWidget(
        note(t("A plan is a formula, not a price: the amounts are worked out from the product's price when it is sold."),
             content));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    m_name->setLabel(t("Plan Name"));
    m_name->setRequired(true);
    m_active->setLabel(t("Is Active"));
    m_active->setOptions({{1, t("Active"), {}, {}}, {0, t("Not Active"), {}, {}}});
    m_down->setLabel(t("Down Payment %"));
    m_interest->setLabel(t("Interest %"));
    m_notes->setLabel(t("Notes"));
    grid->addWidget(m_name, 0, 0);
    grid->addWidget(m_active, 0, 1);
    grid->addWidget(m_down, 1, 0);
    grid->addWidget(m_interest, 1, 1);
    grid->addWidget(m_notes, 2, 0, 1, 2);
    column->addLayout(grid);
    column->addWidget(note(t("Interest is charged on the amount financed — the price less the down payment."), content));
    column->addWidget(m_schedule);

    auto *previewTitle = new QLabel(t("Preview"), content);
    previewTitle->setStyleSheet(QStringLiteral("font-weight: 700;"));
    column->addWidget(previewTitle);
    m_price->setLabel(t("For a price of"));
    m_price->setMaximumWidth(260);
    column->addWidget(m_price);
    column->addLayout(m_previewSlot);
    column->addStretch(1);

    auto *cancel = new QPushButton(t("Cancel"), this);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a field would then
    // click one of them.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save->setProperty("variant", QStringLiteral("primary"));
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &InstallmentPlanDialog::submit);
    frame.footer->addStretch(1);
    frame.footer->addWidget(cancel);
    frame.footer->addWidget(m_save);

    // Each edit restarts the single-shot timer, so the name is looked up once typing has paused
    // for UniqueDelayMs (500 ms) and not at each key.
    m_uniqueTimer.setSingleShot(true);
    m_uniqueTimer.setInterval(UniqueDelayMs);
    connect(&m_uniqueTimer, &QTimer::timeout, this, &InstallmentPlanDialog::checkUnique);
    connect(m_name, &FormField::edited, &m_uniqueTimer, qOverload<>(&QTimer::start));

    if (m_plan) {
        m_name->setValue(m_plan->value("name"));
        m_active->setValue(m_plan->toInt("is_active"));
        m_down->setValue(m_plan->value("down_payment_percent"));
        m_interest->setValue(m_plan->value("interest_percent"));
        m_notes->setValue(m_plan->value("notes"));
        try {
            m_schedule->setPayments(InstallmentPlanStore::loadPayments(m_plan->value("id")));
        } catch (const std::exception &error) {
            ErrorToast::show(error);
        }
    } else {
        m_active->setValue(1);
        m_down->setValue(0);
        m_interest->setValue(0);
    }
    m_price->setValue(1000);
    for (FormField *field : std::initializer_list<FormField *>{m_down, m_interest, m_price})
        connect(field, &FormField::valueChanged, this, &InstallmentPlanDialog::refreshPreview);
    connect(m_schedule, &ScheduleBuilder::changed, this, &InstallmentPlanDialog::refreshPreview);
    refreshPreview();
}

void InstallmentPlanDialog::refreshPreview()
{
    installment::PlanSnapshot plan;
    // Typed values can be out of range before validate has seen them, so they are limited here: a
    // down payment of 150 is previewed as 100 and a negative interest as 0. The fields keep what
    // was typed.
    plan.downPaymentPercent = std::clamp(m_down->value().toDouble(), 0.0, 100.0);
    plan.interestPercent = std::max(0.0, m_interest->value().toDouble());
    plan.items = m_schedule->payments();
    SettingStore &settings = m_session.settings();
    // The schedule starts from today's local date by the application clock. Amounts are rounded by
    // the settings, whose digit count also formats them below.
    const installment::Schedule schedule = installment::installmentSchedule(
        plan, std::max(0.0, m_price->value().toDouble()), Clock::current().now().toLocalTime().date(),
        [&settings](double value) { return settings.round(value); });
    const int digits = settings.roundingDigits();
    const auto money = [digits](double value) { return QString::number(value, 'f', digits); };

    m_previewRows.clear();
    m_previewRows.append({t("Down Payment") + QStringLiteral(" (") + percent(schedule.amounts.downPaymentPercent) +
                              QStringLiteral(")"),
                          money(schedule.amounts.downPayment)});
    if (schedule.amounts.interestPercent > 0)
        m_previewRows.append({t("Interest") + QStringLiteral(" (") + percent(schedule.amounts.interestPercent) +
                                  QStringLiteral(")"),
                              money(schedule.amounts.interestAmount)});
    for (const installment::ScheduleItem &item : schedule.items) {
        const QString label = item.label.trimmed().isEmpty() ? t("Installment") : item.label.trimmed();
        m_previewRows.append({QStringLiteral("%1. %2 · %3 %4")
                                  .arg(item.index)
                                  .arg(label)
                                  .arg(item.dueAfterValue)
                                  .arg(ScheduleBuilder::unitLabel(item.dueAfterType)),
                              money(item.amount)});
    }
    // The total has to stay the last row, because the loop below marks the last one as strong.
    m_previewRows.append({t("Plan Total"), money(schedule.amounts.total)});

    // deleteLater removes the old card once control is back in the event loop, and Qt takes a
    // destroyed widget out of its layout by itself. m_preview is null on the first call.
    if (m_preview)
        m_preview->deleteLater();
    m_preview = new FigureSection(t("Payment Schedule"), this);
    for (int i = 0; i < m_previewRows.size(); ++i)
        m_preview->add(m_previewRows.at(i).first, m_previewRows.at(i).second, i == m_previewRows.size() - 1);
    m_previewSlot->addWidget(m_preview);
}

// Looks up the trimmed name and keeps the answer in m_nameTaken for validate. Both the timer and
// submit call it, so it first stops the timer to keep a pending tick from repeating the query. An
// empty name is not reported as taken.
void InstallmentPlanDialog::checkUnique()
{
    m_uniqueTimer.stop();
    const QString name = m_name->value().toString().trimmed();
    if (name.isEmpty()) {
        m_nameTaken = false;
        return;
    }
    try {
        InstallmentPlanStore &store = m_session.store<InstallmentPlanStore>();
        // An existing plan is left out of the search by its id, or saving it under its own
        // unchanged name would count as a duplicate.
        m_nameTaken = m_plan ? !store.isUnique(QStringLiteral("name"), name, QStringLiteral("id"), m_plan->value("id"))
                             : !store.isUnique(QStringLiteral("name"), name);
        if (m_nameTaken)
            m_name->setError(t("validate.unique", {{QStringLiteral("field"), m_name->title()}}));
        else
            m_name->clearError();
    } catch (const std::exception &) {
        // Tested again on Save.
    }
}

// Gets at most one problem from planrules::validate and shows it at the field it belongs to. Old
// errors are cleared first, including the one set by checkUnique; m_nameTaken is passed in so that
// a taken name can be reported again.
bool InstallmentPlanDialog::validate()
{
    for (FormField *field : std::initializer_list<FormField *>{m_name, m_down, m_interest})
        field->clearError();
    m_schedule->setError({});
    const std::optional<planrules::Problem> problem =
        planrules::validate(m_name->value().toString(), m_nameTaken, m_down->value(), m_interest->value(),
                            m_schedule->payments());
    if (!problem)
        return true;
    // For a payment problem the `field` parameter is itself a translation key, so it is translated
    // before it goes into the message.
    if (problem->field == QLatin1String("payments")) {
        QVariantMap params = problem->params;
        if (params.contains(QStringLiteral("field")))
            params.insert(QStringLiteral("field"), t(params.value(QStringLiteral("field")).toString()));
        m_schedule->setError(t(problem->key, params));
        return false;
    }
    // The cast gives the branches a common type, since FormInput and FormNumber pointers do not
    // convert to each other. A field name other than the two tested lands on the interest field.
    FormField *field = problem->field == QLatin1String("name")               ? static_cast<FormField *>(m_name)
                       : problem->field == QLatin1String("down_payment_percent") ? m_down
                                                                                 : m_interest;
    QVariantMap params = problem->params;
    params.insert(QStringLiteral("field"), field->title());
    field->setError(t(problem->key, params));
    return false;
}

// checkUnique must come before validate: if Save is pressed within 500 ms of the last key, the
// timer has not fired and m_nameTaken still belongs to an earlier name.
void InstallmentPlanDialog::submit()
{
    checkUnique();
    if (!validate())
        return;
    InstallmentPlanForm form;
    form.name = m_name->value().toString();
    form.downPaymentPercent = m_down->value();
    form.interestPercent = m_interest->value();
    form.notes = m_notes->value().toString();
    form.isActive = m_active->value().toInt() == 1;
    form.payments = m_schedule->payments();
    // Save stays disabled while the store works, and both the success and the failure path enable
    // it again.
    m_save->setEnabled(false);
    try {
        const qint64 id = m_session.store<InstallmentPlanStore>().createOrUpdate(form, m_plan);
        ToastService::current().recordSaved(m_plan.has_value());
        m_save->setEnabled(true);
        // accept hides the dialog before listeners react to saved. With WA_DeleteOnClose the
        // deletion is deferred to the event loop, so the emit still happens on a live object.
        accept();
        emit saved(id);
    } catch (const std::exception &error) {
        m_save->setEnabled(true);
        ErrorToast::show(error);
    }
}
