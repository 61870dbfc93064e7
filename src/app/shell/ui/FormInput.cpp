/*
 * Wraps a line edit as a form field, with an optional camera action that fills it from a scanned
 * code. Every text change is sent as valueChanged, but only typing sends edited, because Qt does
 * not emit textEdited for setText.
 */
#include "app/shell/ui/FormInput.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/BarcodeScanButton.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/UiTheme.h"

#include <QAction>
#include <QLineEdit>

FormInput::FormInput(const QString &name, QWidget *parent) : FormField(name, parent), m_edit(new QLineEdit)
{
    m_edit->setObjectName(QStringLiteral("input_") + name);
    setEditor(m_edit);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) { emit valueChanged(text); });
    connect(m_edit, &QLineEdit::textEdited, this, &FormField::edited);
}

QVariant FormInput::value() const
{
    return m_edit->text();
}

void FormInput::setValue(const QVariant &value)
{
    m_edit->setText(value.isNull() ? QString() : value.toString());
}

void FormInput::setPlaceholder(const QString &text)
{
    m_edit->setPlaceholderText(text);
}

void FormInput::setScan(bool scan)
{
    // The action pointer doubles as the on/off state, so switching on twice adds no second icon.
    if (scan == (m_scanAction != nullptr))
        return;
    if (!scan) {
        m_edit->removeAction(m_scanAction);
        delete m_scanAction;
        m_scanAction = nullptr;
        return;
    }
    m_scanAction = m_edit->addAction(KitIcons::icon(QStringLiteral("camera"), UiTheme::colors().muted),
                                     QLineEdit::TrailingPosition);
    m_scanAction->setToolTip(t("Scan barcode"));
    connect(m_scanAction, &QAction::triggered, this, [this] {
        // Each click makes a new hidden scanner, which deletes itself once closed.
        auto *scanner = new BarcodeScanButton(this);
        scanner->hide();
        connect(scanner, &BarcodeScanButton::scan, this, [this](const QString &code) {
            m_edit->setText(code);
            // setText counts as a change from code, so edited is sent by hand; listeners get
            // valueChanged, edited, then scanned.
            emit edited();
            emit scanned(code);
        });
        connect(scanner, &BarcodeScanButton::closed, scanner, &QObject::deleteLater);
        scanner->open();
    });
}
