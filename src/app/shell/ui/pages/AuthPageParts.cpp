/*
 * Stateless helpers that build and drive common parts of the account pages. What must be
 * remembered, such as the busy flag and the idle label, is kept in dynamic properties on the
 * button itself, so setBusy and isBusy work on any button without a separate record.
 */
#include "app/shell/ui/pages/AuthPageParts.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/FormField.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

void AuthPageParts::addHeading(QVBoxLayout *form, const QString &heading, const QString &subheading)
{
    auto *title = new QLabel(heading);
    title->setObjectName(QStringLiteral("authHeading"));
    title->setWordWrap(true);
    form->addWidget(title);
    if (!subheading.isEmpty()) {
        auto *line = new QLabel(subheading);
        line->setObjectName(QStringLiteral("authSubheading"));
        line->setWordWrap(true);
        form->addWidget(line);
    }
    form->addSpacing(6);
}

// The box has no parent yet; adding it to a layout gives it one.
QLabel *AuthPageParts::messageBox(const QString &objectName)
{
    auto *box = new QLabel;
    box->setObjectName(objectName);
    box->setWordWrap(true);
    box->setAttribute(Qt::WA_StyledBackground);
    box->hide();
    return box;
}

QPushButton *AuthPageParts::linkButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QStringLiteral("linkButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    return button;
}

void AuthPageParts::stylePrimary(QPushButton *button)
{
    button->setProperty("variant", QStringLiteral("primary"));
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    button->setDefault(true);
}

void AuthPageParts::setBusy(QPushButton *button, bool busy)
{
    // Without this return a second busy call would save the waiting text as the idle label, and
    // the real label would be lost.
    if (busy == isBusy(button))
        return;
    if (busy) {
        button->setProperty("idleText", button->text());
        button->setText(t(QStringLiteral("Please wait...")));
    } else {
        button->setText(button->property("idleText").toString());
    }
    button->setProperty("busy", busy);
    // Leaving the busy state enables the button, so a caller that wants it disabled must do that
    // afterwards.
    button->setEnabled(!busy);
}

bool AuthPageParts::isBusy(const QPushButton *button)
{
    // A button never made busy has no such property, which reads as false.
    return button->property("busy").toBool();
}

bool AuthPageParts::check(FormField *field, const QString &error)
{
    if (error.isEmpty()) {
        field->clearError();
        return true;
    }
    field->setError(error);
    return false;
}

// Only line edits that exist at this call are connected, and the connections end with the context
// object.
void AuthPageParts::submitOnEnter(const QList<FormField *> &fields, QObject *context, const std::function<void()> &submit)
{
    for (FormField *field : fields) {
        for (QLineEdit *edit : field->findChildren<QLineEdit *>())
            QObject::connect(edit, &QLineEdit::returnPressed, context, submit);
    }
}
