/*
 * Edits the list of payments in a plan, by hand or through a generator that makes a schedule from
 * a count and an interval. m_items holds the data and the row widgets are a view of it. Edits
 * inside a row write to m_items by index and keep the widgets, while loading, adding, removing and
 * generating change the list and rebuild the rows. Both paths end in the changed signal, so the
 * owner can refresh what it derives from the payments.
 */
#include "app/operations/ui/ScheduleBuilder.h"

#include "app/i18n/Translator.h"
#include "app/operations/InstallmentPlanRules.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

// The order matters: unitBox adds its entries in this order and the constructor selects months by
// index 1.
const QStringList &units()
{
    static const QStringList list{QStringLiteral("days"), QStringLiteral("months"), QStringLiteral("years")};
    return list;
}

// Entries show a translated label and keep the untranslated unit as item data, which is what gets
// stored. A unit missing from the list gives indexOf -1, which max turns into 0, so days is
// selected.
QComboBox *unitBox(const QString &unit, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    for (const QString &name : units())
        box->addItem(ScheduleBuilder::unitLabel(name), name);
    box->setCurrentIndex(std::max<qsizetype>(0, units().indexOf(installment::durationType(unit))));
    return box;
}

// Two fixed decimals: three shares of 33.3333 add up to 99.9999 and read 100.00.
QString percentText(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

// A type other than days or years is labelled as months.
QString ScheduleBuilder::unitLabel(const QString &unit)
{
    const QString type = installment::durationType(unit);
    if (type == QLatin1String("days"))
        return t("Days");
    if (type == QLatin1String("years"))
        return t("Years");
    return t("Months");
}

ScheduleBuilder::ScheduleBuilder(QWidget *parent)
    : QWidget(parent), m_error(new QLabel(this)), m_rows(new QVBoxLayout), m_empty(new QLabel(this)),
      m_total(new QLabel(this)), m_count(new FormNumber(QStringLiteral("payments_count"), 0, false, this)),
      m_every(new FormNumber(QStringLiteral("every"), 0, false, this)), m_unit(unitBox(QStringLiteral("months"), this))
{
    setObjectName(QStringLiteral("scheduleBuilder"));
    const UiColors &colors = UiTheme::colors();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *title = new QLabel(t("Payment Schedule"), this);
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    auto *hint = new QLabel(t("The payments due after the invoice. Each takes a share of what is left to pay."), this);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(colors.muted.name()));
    column->addWidget(title);
    column->addWidget(hint);

    auto *generator = new QHBoxLayout;
    generator->setSpacing(10);
    m_count->setLabel(t("Payments"));
    m_every->setLabel(t("Every"));
    // The generator starts at six payments, one every month.
    m_count->setValue(6);
    m_every->setValue(1);
    m_unit->setCurrentIndex(1);
    auto *generateButton = new QPushButton(t("Generate"), this);
    generateButton->setProperty("variant", QStringLiteral("outlined"));
    generateButton->setAutoDefault(false);
    connect(generateButton, &QPushButton::clicked, this, &ScheduleBuilder::generate);
    generator->addWidget(m_count);
    generator->addWidget(m_every);
    generator->addWidget(m_unit, 0, Qt::AlignBottom);
    generator->addWidget(generateButton, 0, Qt::AlignBottom);
    generator->addStretch(1);
    column->addLayout(generator);

    m_error->setObjectName(QStringLiteral("scheduleError"));
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(colors.danger.name()));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    m_rows->setSpacing(6);
    column->addLayout(m_rows);
    m_empty->setText(t("No payments yet — add them one by one, or generate an equal split above."));
    m_empty->setWordWrap(true);
    m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(colors.muted.name()));
    column->addWidget(m_empty);

    auto *footer = new QHBoxLayout;
    auto *add = new QPushButton(KitIcons::icon(QStringLiteral("plus"), colors.primary), t("Add Payment"), this);
    add->setProperty("variant", QStringLiteral("text"));
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &ScheduleBuilder::addPayment);
    footer->addWidget(add);
    footer->addStretch(1);
    m_total->setObjectName(QStringLiteral("sharesTotal"));
    footer->addWidget(m_total);
    column->addLayout(footer);
    rebuildRows();
}

// Replaces the whole list. Loading a plan, adding a payment and generating come through here, so
// they share the rebuild and the signal.
void ScheduleBuilder::setPayments(const QList<installment::PlanItem> &items)
{
    m_items = items;
    rebuildRows();
    emit changed();
}

void ScheduleBuilder::setError(const QString &message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

QString ScheduleBuilder::error() const
{
    return m_error->text();
}

void ScheduleBuilder::addPayment()
{
    setPayments(installment::withAddedPayment(m_items));
}

// An index outside the list is ignored. The rows are rebuilt because their handlers hold fixed
// indexes: after payment 0 of three is removed, the row that wrote to index 2 must write to index
// 1.
void ScheduleBuilder::removePayment(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items.removeAt(index);
    rebuildRows();
    emit changed();
}

// Only fills in the generator's inputs; the payments stay as they are until generate runs.
void ScheduleBuilder::setGenerator(int count, int every, const QString &unit)
{
    m_count->setValue(count);
    m_every->setValue(every);
    m_unit->setCurrentIndex(std::max<qsizetype>(0, units().indexOf(installment::durationType(unit))));
}

// Discards the current payments. The limits apply whatever the fields hold: a count of 0 becomes 1
// and 500 becomes 120, and the interval stops at 365, the highest value a row's due box accepts.
void ScheduleBuilder::generate()
{
    const int count = std::clamp(m_count->value().toInt(), 1, 120);
    const int every = std::clamp(m_every->value().toInt(), 1, 365);
    setPayments(installment::generatedPayments(count, every, m_unit->currentData().toString()));
}

// Builds the editor for one payment. Values are set before the signals are connected, so filling a
// row neither writes to m_items nor emits changed. The handlers capture the index, which holds
// only while the list keeps its length and order; other changes must go through rebuildRows.
QWidget *ScheduleBuilder::rowFor(int index)
{
    const installment::PlanItem &item = m_items.at(index);
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("paymentRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto *number = new QLabel(QString::number(index + 1), row);
    number->setMinimumWidth(22);
    number->setAlignment(Qt::AlignCenter);
    number->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(UiTheme::colors().muted.name()));
    auto *label = new QLineEdit(item.label, row);
    label->setPlaceholderText(t("Optional"));
    label->setToolTip(t("Description"));
    auto *share = new QDoubleSpinBox(row);
    share->setRange(0, 100);
    share->setDecimals(4);
    share->setSuffix(QStringLiteral(" %"));
    share->setValue(item.sharePercent);
    share->setToolTip(t("Share %"));
    auto *due = new QSpinBox(row);
    due->setRange(0, 365);
    due->setValue(item.dueAfterValue);
    due->setToolTip(t("Due After"));
    QComboBox *unit = unitBox(item.dueAfterType, row);
    auto *remove = new QToolButton(row);
    remove->setIcon(KitIcons::icon(QStringLiteral("trash"), UiTheme::colors().danger));
    remove->setToolTip(t("Delete"));
    remove->setAutoRaise(true);
    line->addWidget(number);
    line->addWidget(label, 3);
    line->addWidget(share, 2);
    line->addWidget(due, 1);
    line->addWidget(unit, 2);
    line->addWidget(remove);
    connect(label, &QLineEdit::textEdited, this, [this, index](const QString &text) {
        m_items[index].label = text;
        emit changed();
    });
    // The total depends on the shares alone, so this is the one row handler that refreshes it, and
    // it does so before listeners hear of the change.
    connect(share, &QDoubleSpinBox::valueChanged, this, [this, index](double value) {
        m_items[index].sharePercent = value;
        refreshTotal();
        emit changed();
    });
    connect(due, &QSpinBox::valueChanged, this, [this, index](int value) {
        m_items[index].dueAfterValue = value;
        emit changed();
    });
    connect(unit, &QComboBox::currentIndexChanged, this, [this, index, unit] {
        m_items[index].dueAfterType = unit->currentData().toString();
        emit changed();
    });
    connect(remove, &QToolButton::clicked, this, [this, index] { removePayment(index); });
    return row;
}

// takeAt hands over the layout item but deleting that does not delete its widget, so each is
// removed separately. The widget needs deleteLater: a click on a row's delete button leads here
// while that button is still sending its signal.
void ScheduleBuilder::rebuildRows()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (int i = 0; i < m_items.size(); ++i)
        m_rows->addWidget(rowFor(i));
    m_empty->setVisible(m_items.isEmpty());
    refreshTotal();
}

// Uses the same planrules::sharesOff test as the warning mark in the plans list, so the two agree.
bool ScheduleBuilder::isTotalOff() const
{
    return planrules::sharesOff(installment::totalSharePercent(m_items), int(m_items.size()));
}

QString ScheduleBuilder::totalText() const
{
    return m_total->text();
}

// Shows the sum of the shares and, when it is off, adds the hint and the warning colour. It only
// informs: the payments can still be edited and read while the total is off.
void ScheduleBuilder::refreshTotal()
{
    const bool off = isTotalOff();
    QString text = t("Total shares") + QStringLiteral(": ") + percentText(installment::totalSharePercent(m_items)) +
                   QStringLiteral("%");
    if (off)
        text += QStringLiteral("  ") + t("The shares should add up to 100%.");
    m_total->setText(text);
    const UiColors &colors = UiTheme::colors();
    m_total->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg((off ? colors.warn : colors.text).name()));
}
