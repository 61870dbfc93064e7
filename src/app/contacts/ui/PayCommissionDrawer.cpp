#include "app/contacts/ui/PayCommissionDrawer.h"

#include "app/core/AppError.h"
#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/payments/ui/FigureBox.h"
#include "app/rules/FailureText.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ui/Drawer.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/ToastService.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString PayCommissionDrawer::buttonText(CommissionPayForm::Mode mode)
{
    return t(mode == CommissionPayForm::Mode::Sale ? QStringLiteral("Pay Commission") : QStringLiteral("Pay Commissions"));
}

PayCommissionDrawer::PayCommissionDrawer(PageSession &session, CommissionPayForm::Mode mode, SqlRow record,
                                         QWidget *window)
    : QObject(window), m_session(session), m_mode(mode), m_record(std::move(record))
{
    // The end side: the right in left-to-right, the left in right-to-left.
    const Drawer::Edge edge = QGuiApplication::layoutDirection() == Qt::RightToLeft ? Drawer::Edge::Left : Drawer::Edge::Right;
    m_drawer = new Drawer(window, buttonText(mode), edge, 448); // 28rem
    m_drawer->installEventFilter(this);
    QVBoxLayout *content = m_drawer->content();

    QString caption;
    QString name;
    switch (mode) {
    case CommissionPayForm::Mode::Sale:
        caption = t(QStringLiteral("Invoice Number"));
        name = numbering::formatInvoiceNumber(m_record.value("invoice_number"));
        if (!m_record.text("marketer_name").isEmpty())
            name += QStringLiteral(" — ") + m_record.text("marketer_name");
        break;
    case CommissionPayForm::Mode::Partner:
        caption = t(QStringLiteral("Partner"));
        break;
    case CommissionPayForm::Mode::Representative:
        caption = t(QStringLiteral("Sales Representative"));
        break;
    case CommissionPayForm::Mode::Marketer:
        caption = t(QStringLiteral("Marketer"));
        break;
    }
    if (mode != CommissionPayForm::Mode::Sale) {
        name = m_record.text("name");
        if (name.isEmpty())
            name = m_record.text("business_name");
        if (name.isEmpty())
            name = QStringLiteral("-");
    }
    auto *captionLabel = new QLabel(caption, m_drawer->panel());
    captionLabel->setStyleSheet(QStringLiteral("color: palette(mid);"));
    auto *nameLabel = new QLabel(name, m_drawer->panel());
    nameLabel->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px;"));
    content->addWidget(captionLabel);
    content->addWidget(nameLabel);

    auto *figures = new QHBoxLayout;
    m_total = new FigureBox(t(QStringLiteral("Total Commission")), {}, m_drawer->panel());
    m_paidValue = new FigureBox(t(QStringLiteral("Paid Commission")), {}, m_drawer->panel());
    m_unpaid = new FigureBox(t(QStringLiteral("Unpaid Commission")), QColor(0x10, 0xb9, 0x81), m_drawer->panel());
    for (FigureBox *figure : {m_total, m_paidValue, m_unpaid})
        figures->addWidget(figure);
    content->addLayout(figures);

    m_session.settings().load();
    m_amount = new FormNumber(QStringLiteral("amount"), m_session.settings().roundingDigits(), false, m_drawer->panel());
    m_amount->setRequired(true);
    connect(m_amount, &FormField::valueChanged, m_amount, &FormField::clearError);
    connect(m_amount, &FormField::edited, this, [this] {
        const QVariant typed = m_amount->value();
        if (!typed.isNull() && typed.toDouble() > m_form.unpaid)
            m_amount->setValue(m_form.unpaid);
    });
    content->addWidget(m_amount);
    m_error = new QLabel(m_drawer->panel());
    m_error->setStyleSheet(QStringLiteral("color: #ef4444;"));
    m_error->setWordWrap(true);
    content->addWidget(m_error);
    content->addStretch(1);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(t(QStringLiteral("Cancel")), m_drawer->panel());
    connect(cancel, &QPushButton::clicked, m_drawer, &Drawer::close);
    m_pay = new QPushButton(t(QStringLiteral("Pay")), m_drawer->panel());
    m_pay->setProperty("severity", QStringLiteral("primary"));
    connect(m_pay, &QPushButton::clicked, this, &PayCommissionDrawer::pay);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_pay);
    content->addLayout(buttons);
}

void PayCommissionDrawer::refresh()
{
    const SettingStore &settings = m_session.settings();
    m_form = CommissionPayForm::load(m_mode, m_record, [&](double v) { return settings.round(v); });
    m_total->setValue(formatMoney(m_form.commission));
    m_paidValue->setValue(formatMoney(m_form.paid));
    m_unpaid->setValue(formatMoney(m_form.unpaid));
    m_amount->setValue(m_form.unpaid);
    m_pay->setEnabled(m_form.unpaid > 0);
}

void PayCommissionDrawer::open()
{
    m_error->clear();
    m_amount->clearError();
    try {
        refresh();
    } catch (const std::exception &error) {
        m_error->setText(FailureText::forUser(error));
    }
    m_drawer->open();
}

PayCommissionDrawer::~PayCommissionDrawer()
{
    // No longer its filter first: the drawer's own destruction hides it, and that event must
    // not reach an object half destroyed.
    if (Drawer *drawer = m_drawer.data()) {
        drawer->removeEventFilter(this);
        delete drawer;
    }
}

void PayCommissionDrawer::deleteWhenClosed()
{
    m_deleteWhenClosed = true;
}

bool PayCommissionDrawer::eventFilter(QObject *watched, QEvent *event)
{
    // The drawer hides when its slide out has finished.
    if (m_deleteWhenClosed && watched == m_drawer && event->type() == QEvent::Hide && !m_drawer->isOpen())
        deleteLater();
    return QObject::eventFilter(watched, event);
}

void PayCommissionDrawer::pay()
{
    const double amount = num::fromValue(m_amount->value());
    m_error->clear();
    if (const auto problem = m_form.validate(amount)) {
        QVariantMap params = problem->params;
        params.insert(QStringLiteral("field"), t(QStringLiteral("Amount")));
        m_amount->setError(t(problem->key, params));
        return;
    }
    m_pay->setEnabled(false);
    try {
        m_form.pay(m_record, amount);
        ToastService::current().success(t(QStringLiteral("Success Proccess")), t(QStringLiteral("Commission paid successfully")));
        m_drawer->close();
        emit paid();
    } catch (const std::exception &error) {
        m_error->setText(FailureText::forUser(error));
        m_pay->setEnabled(true);
    }
}
