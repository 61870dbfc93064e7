/*
 * Builds a grid of captions and value labels once and afterwards only rewrites the values. Each
 * value label is stored in a hash under its untranslated English caption, and both the update and
 * the text lookup find rows by that key, so the interface language does not affect them.
 */
#include "app/shell/ui/pages/AccountDetailsCard.h"

#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "app/shell/AuthStore.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QString Dash = QStringLiteral("—");
}

AccountDetailsCard::AccountDetailsCard(QWidget *parent)
    : SectionCard(tr_key("Account Details"), tr_key("Your account at a glance"), parent)
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    // Each literal is both caption and hash key. The lookups in showDetails use the same words and
    // dereference the result unchecked, so a key must change in both places.
    const char *keys[] = {tr_key("Role"), tr_key("Status"), tr_key("Last Login At"), tr_key("Member Since")};
    int row = 0;
    for (const char *key : keys) {
        auto *label = new QLabel(t(QString::fromUtf8(key)), this);
        label->setObjectName(QStringLiteral("detailLabel"));
        auto *value = new QLabel(Dash, this);
        value->setObjectName(QStringLiteral("detailValue"));
        value->setWordWrap(true);
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row, 1);
        m_values.insert(QString::fromUtf8(key), value);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    body()->addLayout(grid);
    body()->addStretch();
}

void AccountDetailsCard::showDetails(const QString &role, const AccountDetails &details)
{
    m_values.value(QStringLiteral("Role"))->setText(role);
    // A null state shows the dash, 1 reads as active and another number, such as 0, as not active.
    m_values.value(QStringLiteral("Status"))
        ->setText(details.isActive.isNull()
                      ? Dash
                      : t(details.isActive.toInt() == 1 ? QStringLiteral("Active") : QStringLiteral("Not Active")));
    m_values.value(QStringLiteral("Last Login At"))->setText(formatRelativeTime(details.lastLoginAt).value_or(Dash));
    m_values.value(QStringLiteral("Member Since"))->setText(formatDateTime(details.createdAt).value_or(Dash));
}

QString AccountDetailsCard::text(const QString &key) const
{
    // An unknown key yields an empty string, whereas a known row without data yields the dash.
    const QLabel *label = m_values.value(key);
    return label ? label->text() : QString();
}
