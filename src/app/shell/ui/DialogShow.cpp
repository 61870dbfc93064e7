#include "app/shell/ui/DialogShow.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/DialogFrame.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DialogShow::DialogShow(const QString &title, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dialogShow"));
    setModal(true);
    setMinimumWidth(520);
    setAttribute(Qt::WA_DeleteOnClose);
    const DialogFrame frame = DialogFrame::build(this, title.isEmpty() ? t("Show Record") : title);
    m_body = frame.body;
    auto *body = new QWidget;
    m_grid = new QGridLayout(body);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(24);
    m_grid->setVerticalSpacing(12);
    m_grid->setColumnStretch(1, 1);
    frame.body->addWidget(body);
    frame.body->addStretch();
    auto *close = new QPushButton(t("Close"));
    close->setObjectName(QStringLiteral("closeButton"));
    close->setProperty("variant", "outlined");
    frame.footer->addStretch();
    frame.footer->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void DialogShow::addRow(const QString &label, const QString &value)
{
    auto *text = new QLabel(value.isEmpty() ? QStringLiteral("-") : value);
    text->setObjectName(QStringLiteral("showValue"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addWidgetRow(label, text);
}

void DialogShow::addWidgetRow(const QString &label, QWidget *value)
{
    auto *name = new QLabel(label);
    name->setObjectName(QStringLiteral("showLabel"));
    m_grid->addWidget(name, m_rows, 0, Qt::AlignTop);
    m_grid->addWidget(value, m_rows, 1, Qt::AlignTop | Qt::AlignLeading);
    ++m_rows;
}

void DialogShow::addTopWidget(QWidget *widget)
{
    m_body->insertWidget(m_tops++, widget, 0, Qt::AlignHCenter);
}
