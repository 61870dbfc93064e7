#include "app/pos/ui/HoldSaleDialog.h"

#include "app/i18n/Translator.h"
#include "app/pos/ui/TillStyle.h"
#include "app/shell/ui/DialogFrame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

HoldSaleDialog::HoldSaleDialog(QWidget *parent, const QString &label) : QDialog(parent)
{
    setObjectName(QStringLiteral("holdSaleDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setMinimumWidth(420);
    TillStyle::apply(this);
    const DialogFrame frame = DialogFrame::build(this, t("Hold sale"));
    frame.body->addWidget(new QLabel(t("Reference (optional)")));
    m_label = new QLineEdit(label);
    m_label->setPlaceholderText(t("e.g. customer name or table"));
    m_label->setMinimumHeight(34);
    frame.body->addWidget(m_label);
    auto *hint = new QLabel(t("Give this sale a name so you can find it later"));
    hint->setObjectName(QStringLiteral("tillMuted"));
    frame.body->addWidget(hint);
    auto *cancel = new QPushButton(t("Cancel"));
    cancel->setProperty("variant", "outlined");
    auto *hold = new QPushButton(t("Hold"));
    hold->setProperty("variant", "primary");
    // Enter in the reference field presses it, through the dialog's default button as every
    // till dialog does (so the scanner guard sees it as a press, and Cancel never becomes the
    // default the dialog would pick by itself).
    hold->setDefault(true);
    frame.footer->addStretch();
    frame.footer->addWidget(cancel);
    frame.footer->addWidget(hold);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(hold, &QPushButton::clicked, this, [this] {
        emit held(m_label->text());
        accept();
    });
    m_label->setFocus();
}
