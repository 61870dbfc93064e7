/*
 * Holds the recovery code as the text of a label: setCode() formats it in, code() and the copy
 * button read it back, and continuing clears it. The owner calls setCode() before showing the
 * panel and listens to continued() to move on.
 */
#include "app/shell/ui/pages/RecoveryCodePanel.h"

#include "app/i18n/Translator.h"
#include "app/shell/AdminRecovery.h"
#include "app/shell/ui/pages/AuthPageParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RecoveryCodePanel::RecoveryCodePanel(const QString &heading, const QString &explanation, const QString &continueText,
                                     QWidget *parent)
    : QWidget(parent), m_code(new QLabel), m_continue(new QPushButton(continueText))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    AuthPageParts::addHeading(column, heading, explanation);
    m_code->setObjectName(QStringLiteral("codeBox"));
    m_code->setAttribute(Qt::WA_StyledBackground);
    m_code->setAlignment(Qt::AlignCenter);
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Keeps the groups of the code in their order when the interface runs right to left.
    m_code->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(m_code);
    auto *copy = AuthPageParts::linkButton(t(QStringLiteral("Copy")));
    connect(copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(m_code->text()); });
    column->addWidget(copy, 0, Qt::AlignHCenter);
    auto *saved = new QCheckBox(t(QStringLiteral("I have saved the recovery code")));
    column->addWidget(saved);
    AuthPageParts::stylePrimary(m_continue);
    m_continue->setEnabled(false);
    // Unticking the box locks the button again.
    connect(saved, &QCheckBox::toggled, m_continue, &QPushButton::setEnabled);
    connect(m_continue, &QPushButton::clicked, this, [this] {
        // Cleared before the signal, so a slot of continued() already finds code() empty.
        m_code->clear();
        emit continued();
    });
    column->addWidget(m_continue);
    column->addStretch();
}

void RecoveryCodePanel::setCode(const QString &code)
{
    m_code->setText(AdminRecovery::formatCode(code));
}

QString RecoveryCodePanel::code() const
{
    return m_code->text();
}
