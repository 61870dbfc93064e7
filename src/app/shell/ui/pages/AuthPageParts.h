#pragma once

#include <QList>
#include <QString>

#include <functional>

class FormField;
class QLabel;
class QObject;
class QPushButton;
class QVBoxLayout;

// Pieces the account pages share: the heading, the error and success boxes, link buttons,
// the submit button's look and busy state, and marking a field with its first error.
class AuthPageParts
{
public:
    static void addHeading(QVBoxLayout *form, const QString &heading, const QString &subheading);
    // A hidden, word-wrapped message box ("errorBox" or "successBox").
    static QLabel *messageBox(const QString &objectName);
    static QPushButton *linkButton(const QString &text);
    static void stylePrimary(QPushButton *button);
    // Busy: disabled, with a waiting text; the label comes back afterwards.
    static void setBusy(QPushButton *button, bool busy);
    static bool isBusy(const QPushButton *button);
    // Shows `error` under the field (or clears it); true when there is none.
    static bool check(FormField *field, const QString &error);
    // Enter in any text field of `fields` submits through `submit`.
    static void submitOnEnter(const QList<FormField *> &fields, QObject *context, const std::function<void()> &submit);
};
