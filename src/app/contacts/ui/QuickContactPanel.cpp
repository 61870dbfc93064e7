#include "app/contacts/ui/QuickContactPanel.h"

#include "app/contacts/ContactSearch.h"
#include "app/contacts/QuickContactCreator.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/DialogFrame.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/ToastService.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString titleFor(const QString &type)
{
    if (type == QLatin1String("supplier"))
        return t(QStringLiteral("New Supplier"));
    if (type == QLatin1String("delivery"))
        return t(QStringLiteral("Add Delivery"));
    if (type == QLatin1String("marketer"))
        return t(QStringLiteral("Add Marketer"));
    return t(QStringLiteral("Add Customer"));
}

} // namespace

QuickContactPanel::QuickContactPanel(PageSession &session, const QString &contactType, QWidget *parent)
    : QDialog(parent), m_session(session), m_type(contactType), m_name(new FormInput(QStringLiteral("name"), this)),
      m_mobile(new FormInput(QStringLiteral("mobile"), this)), m_save(new QPushButton(t(QStringLiteral("Save")), this))
{
    setObjectName(QStringLiteral("QuickContactPanel"));
    setModal(true);
    setMinimumWidth(420);
    const DialogFrame frame = DialogFrame::build(this, titleFor(m_type));
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    frame.body->addLayout(grid);
    m_name->setLabel(t(QStringLiteral("Name")));
    m_mobile->setLabel(t(QStringLiteral("Mobile")));
    m_mobile->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Numbers read left to right in both languages.
    m_mobile->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    auto *mobileHint = new QLabel(t(QStringLiteral("If the mobile already exists it will be selected")));
    mobileHint->setObjectName(QStringLiteral("fieldNote"));
    mobileHint->setWordWrap(true);
    grid->addWidget(m_mobile, 0, 0, 1, 2);
    grid->addWidget(mobileHint, 1, 0, 1, 2);
    grid->addWidget(m_name, 2, 0, 1, 2);
    if (m_type == QLatin1String("marketer")) {
        m_commissionType = new FormSelect(QStringLiteral("commission_type"), this);
        m_commissionType->setOptions({{QStringLiteral("percent"), t(QStringLiteral("Percentage")), {}, {}},
                                      {QStringLiteral("amount"), t(QStringLiteral("Fixed Amount")), {}, {}}});
        m_commissionType->setValue(QStringLiteral("amount"));
        m_commissionType->setLabel(t(QStringLiteral("Commission Type")));
        m_commissionValue = new FormNumber(QStringLiteral("commission_value"), 2, false, this);
        m_commissionValue->setLabel(t(QStringLiteral("Commission Value")));
        m_commissionValue->setValue(0);
        grid->addWidget(m_commissionType, 3, 0);
        grid->addWidget(m_commissionValue, 3, 1);
        // A percentage stops at 100: more would pay out more than the sale's profit.
        const auto cap = [this] {
            const bool percent = m_commissionType->value().toString() == QLatin1String("percent");
            m_commissionValue->setSuffix(percent ? QStringLiteral(" %") : QString());
            if (percent && m_commissionValue->value().toDouble() > 100)
                m_commissionValue->setValue(100);
        };
        connect(m_commissionValue->lineEdit(), &QLineEdit::textEdited, this, cap);
        connect(m_commissionType, &FormField::valueChanged, this, cap);
    }
    connect(m_mobile->lineEdit(), &QLineEdit::textEdited, this, &QuickContactPanel::mobileTyped);

    auto *cancel = new QPushButton(t(QStringLiteral("Cancel")), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save->setDefault(true);
    m_save->setProperty("variant", QStringLiteral("primary"));
    connect(m_save, &QPushButton::clicked, this, &QuickContactPanel::save);
    frame.footer->addStretch(1);
    frame.footer->addWidget(cancel);
    frame.footer->addWidget(m_save);
    m_name->lineEdit()->setFocus();
}

bool QuickContactPanel::phoneNormalised() const
{
    return m_type == QLatin1String("customer") || m_type == QLatin1String("supplier");
}

std::optional<SqlRow> QuickContactPanel::findLoaded(const QString &mobile) const
{
    if (!m_loaded)
        return std::nullopt;
    for (const SqlRow &row : m_loaded())
        if (row.text("mobile") == mobile)
            return row;
    return std::nullopt;
}

bool QuickContactPanel::isLoaded(const QVariant &id) const
{
    const SqlRows rows = m_loaded ? m_loaded() : SqlRows();
    return std::any_of(rows.cbegin(), rows.cend(), [&](const SqlRow &row) { return row.value("id") == id; });
}

std::optional<SqlRow> QuickContactPanel::lookUp(const QString &mobile) const
{
    return phoneNormalised() ? ContactSearch::findContactByPhone(m_type, mobile)
                             : ContactSearch::findByExactMobile(m_type, mobile);
}

void QuickContactPanel::mobileTyped(const QString &text)
{
    const QString mobile = text.trimmed();
    if (mobile.isEmpty())
        return;
    try {
        if (phoneNormalised()) {
            if (const std::optional<SqlRow> found = ContactSearch::findContactByPhone(m_type, mobile))
                choose(*found, !isLoaded(found->value("id")));
        } else if (const std::optional<SqlRow> loaded = findLoaded(mobile)) {
            choose(*loaded, false);
        }
    } catch (const std::exception &) {
        // Typing goes on; Save looks the number up again and reports a failure.
    }
}

void QuickContactPanel::save()
{
    const QString name = m_name->value().toString().trimmed();
    const QString mobile = m_mobile->value().toString().trimmed();
    if (name.isEmpty() && mobile.isEmpty())
        return;
    m_save->setEnabled(false);
    try {
        if (!mobile.isEmpty()) {
            if (const std::optional<SqlRow> found = lookUp(mobile)) {
                m_save->setEnabled(true);
                choose(*found, !isLoaded(found->value("id")));
                return;
            }
        }
        if (name.isEmpty()) {
            m_save->setEnabled(true);
            const QString field = t(QStringLiteral("Name"));
            m_name->setError(t(QStringLiteral("validate.required"), {{QStringLiteral("field"), field}}));
            ToastService::current().warn(field, t(QStringLiteral("validate.required"), {{QStringLiteral("field"), field}}),
                                         2500);
            return;
        }
        QuickContact contact{m_type, name, mobile};
        if (m_commissionType) {
            contact.commissionType = m_commissionType->value().toString();
            contact.commissionValue = m_commissionValue->value();
        }
        const SqlRow created = QuickContactCreator(m_session).create(contact);
        m_save->setEnabled(true);
        choose(created, true);
    } catch (const std::exception &error) {
        m_save->setEnabled(true);
        ErrorToast::show(error);
    }
}

void QuickContactPanel::choose(const SqlRow &contact, bool addToList)
{
    emit chosen(contact, addToList);
    accept();
}
