/*
 * Shows password advice as a list of labels and re-marks them whenever update() is given the typed
 * and current passwords. The rules are static functions without state, so other code can ask them
 * without a card.
 */
#include "app/shell/ui/pages/PasswordTipsCard.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/layout/ShellStyle.h"
#include "app/rules/FieldRules.h"

#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

PasswordTipsCard::PasswordTipsCard(QWidget *parent)
    : SectionCard(tr_key("Password Tips"), tr_key("Keep your account safe"), parent)
{
    // The order here must match the order of met[] in update(), which pairs them by index.
    for (const char *key : {tr_key("Use at least 6 characters"), tr_key("Mix letters, numbers and symbols"),
                            tr_key("Avoid reusing old passwords")}) {
        const QString text = t(QString::fromUtf8(key));
        auto *tip = new QLabel(QStringLiteral("○  ") + text, this);
        tip->setObjectName(QStringLiteral("tipLine"));
        // The bare text is kept apart from the mark, so update() can rebuild the line instead of
        // editing the old one.
        tip->setProperty("tipText", text);
        tip->setWordWrap(true);
        body()->addWidget(tip);
        m_tips.append(tip);
    }
    body()->addStretch();
}

void PasswordTipsCard::update(const QString &password, const QString &current)
{
    const bool met[] = {tipLength(password), tipMix(password), tipFresh(password, current)};
    for (int i = 0; i < m_tips.size(); ++i) {
        QLabel *tip = m_tips.at(i);
        tip->setText((met[i] ? QStringLiteral("✓  ") : QStringLiteral("○  ")) + tip->property("tipText").toString());
        ShellStyle::setFlag(tip, "met", met[i]);
    }
}

bool PasswordTipsCard::tipLength(const QString &password)
{
    return password.size() >= FieldRules::PasswordMin;
}

// All three classes must occur: "abc123" fails and "abc12!" passes. Anything outside ASCII letters
// and digits counts as a symbol, so "a1é" passes too.
bool PasswordTipsCard::tipMix(const QString &password)
{
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9]"));
    return letter.match(password).hasMatch() && digit.match(password).hasMatch() && other.match(password).hasMatch();
}

bool PasswordTipsCard::tipFresh(const QString &password, const QString &current)
{
    // An empty password differs from a filled current one, so it is ruled out first.
    return !password.isEmpty() && password != current;
}
