/*
 * Adds a camera action to a line edit, which opens a scanner on demand and writes the code read
 * into the edit.
 */
#include "app/catalog/ui/CodeScanAction.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/BarcodeScanButton.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QAction>
#include <QLineEdit>

QAction *CodeScanAction::attach(QLineEdit *edit)
{
    QAction *action = edit->addAction(KitIcons::icon(QStringLiteral("camera"), UiTheme::colors().muted), QLineEdit::TrailingPosition);
    action->setObjectName(QStringLiteral("scanCode"));
    action->setToolTip(t(QStringLiteral("Scan barcode")));
    QObject::connect(action, &QAction::triggered, edit, [edit] {
        // Each click creates its own scanner, which deletes itself once closed.
        auto *scanner = new BarcodeScanButton(edit);
        scanner->hide();
        QObject::connect(scanner, &BarcodeScanButton::scan, edit, [edit](const QString &code) {
            edit->setText(code);
            // setText does not emit textEdited, so it is emitted by hand and listeners treat a
            // scan like typing.
            emit edit->textEdited(code);
        });
        QObject::connect(scanner, &BarcodeScanButton::closed, scanner, &QObject::deleteLater);
        scanner->open();
    });
    return action;
}
