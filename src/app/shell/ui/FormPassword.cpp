/*
 * Adds an eye action to the text field that switches between masked and plain display; the text
 * itself, and so the value, is untouched.
 */
#include "app/shell/ui/FormPassword.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QAction>
#include <QLineEdit>

FormPassword::FormPassword(const QString &name, QWidget *parent) : FormInput(name, parent)
{
    m_edit->setEchoMode(QLineEdit::Password);
    QAction *toggle = m_edit->addAction(KitIcons::icon(QStringLiteral("eye"), UiTheme::colors().muted),
                                        QLineEdit::TrailingPosition);
    toggle->setObjectName(QStringLiteral("passwordToggle"));
    connect(toggle, &QAction::triggered, this, [this, toggle] {
        // Read from the line edit before switching, so no separate flag can fall out of step; the
        // new mode and icon both follow from it.
        const bool hidden = m_edit->echoMode() == QLineEdit::Password;
        m_edit->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        toggle->setIcon(KitIcons::icon(hidden ? QStringLiteral("eye-slash") : QStringLiteral("eye"),
                                       UiTheme::colors().muted));
    });
}
