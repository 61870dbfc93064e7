/*
 * Builds the panel in which the database connection settings are corrected. create() reads the
 * masked text before it constructs anything, so the constructor has no read failure to deal with.
 * From the edit box the text goes through save() to DbConfig, which either throws, and the reason
 * appears under the box, or returns, and saved() goes out. Colours and language come from the
 * LoaderPrefs, kept as a copy because save() needs the locale later.
 */
#include "app/shell/ui/boot/DbConfigEditor.h"

#include "app/core/AppError.h"
#include "app/data/DbConfig.h"
#include "app/i18n/Translator.h"
#include "app/rules/FailureText.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

DbConfigEditor *DbConfigEditor::create(const LoaderPrefs &prefs, QWidget *parent)
{
    try {
        // Read ahead of the `new`, so an exception here leaves no half-built widget behind; the
        // caller gets null and the reason goes to the log.
        const QString text = DbConfig::maskedText();
        return new DbConfigEditor(prefs, DbConfig::path(), text, parent);
    } catch (const std::exception &error) {
        qInfo().noquote() << "[boot] connection settings unreadable:" << errorText(error);
        return nullptr;
    }
}

DbConfigEditor::DbConfigEditor(const LoaderPrefs &prefs, const QString &path, const QString &text, QWidget *parent)
    : QFrame(parent), m_prefs(prefs)
{
    // The style sheet selects by object name: the names given here, to the text box and to the
    // save button must match its selectors.
    setObjectName(QStringLiteral("ql-config"));
    setMaximumWidth(560);
    const QColor fg = prefs.dark ? QColor(0xfa, 0xfa, 0xfa) : QColor(0x27, 0x27, 0x2a);
    const QColor muted = prefs.dark ? QColor(0xa1, 0xa1, 0xaa) : QColor(0x71, 0x71, 0x7a);
    const QColor surface = prefs.dark ? QColor(0x27, 0x27, 0x2a) : QColor(0xf4, 0xf4, 0xf5);
    // One arg() call fills all five places: panel background, text box background, text, border
    // and accent. %4 serves twice, so the disabled save button takes the same muted grey as the
    // text box border.
    setStyleSheet(QStringLiteral("#ql-config { background: %1; border-radius: 12px; }"
                                 "#ql-config QLabel { background: transparent; }"
                                 "#ql-config-text { background: %2; color: %3; border: 1px solid %4; border-radius: 8px; "
                                 "padding: 6px; }"
                                 "#ql-config-save { background: %5; color: white; border: none; border-radius: 8px; "
                                 "padding: 8px 18px; font-weight: 600; }"
                                 "#ql-config-save:disabled { background: %4; }")
                      .arg(surface.name(), prefs.dark ? QStringLiteral("#18181b") : QStringLiteral("#ffffff"),
                           fg.name(), muted.name(), prefs.primary.name()));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    // The locale is passed explicitly, so the panel speaks the loader's language.
    auto *title = new QLabel(Translator::instance().translateIn(prefs.locale, QStringLiteral("MariaDB connection settings")));
    title->setObjectName(QStringLiteral("ql-config-title"));
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: 700;").arg(fg.name()));
    column->addWidget(title);
    auto *where = new QLabel(path);
    where->setObjectName(QStringLiteral("ql-config-path"));
    where->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    where->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(muted.name()));
    column->addWidget(where);
    m_text = new QPlainTextEdit(text);
    m_text->setObjectName(QStringLiteral("ql-config-text"));
    m_text->setLayoutDirection(Qt::LeftToRight); // JSON reads left to right in both languages
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setMinimumHeight(150);
    column->addWidget(m_text);
    // Starts empty and already has its place between the text box and the button, where save()
    // writes its errors.
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("ql-config-msg"));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #ef4444; font-size: 12px;"));
    column->addWidget(m_message);
    m_save = new QPushButton(Translator::instance().translateIn(prefs.locale, QStringLiteral("Save & retry")));
    m_save->setObjectName(QStringLiteral("ql-config-save"));
    m_save->setCursor(Qt::PointingHandCursor);
    // Leading alignment follows the layout direction, left or right, and keeps the button at its
    // own width instead of stretching it across the column.
    column->addWidget(m_save, 0, Qt::AlignLeading);
    connect(m_save, &QPushButton::clicked, this, &DbConfigEditor::save);
}

QString DbConfigEditor::messageText() const
{
    return m_message->text();
}

void DbConfigEditor::save()
{
    // The old error goes before the new attempt, so a message on screen always belongs to the
    // latest save.
    m_message->clear();
    m_save->setEnabled(false);
    try {
        DbConfig::writeEditedText(m_text->toPlainText());
    } catch (const std::exception &error) {
        // The parser's message names the place of the fault; it never holds the password.
        m_message->setText(Translator::instance().translateIn(m_prefs.locale, QStringLiteral("Invalid JSON")) +
                           QStringLiteral(": ") + FailureText::forUser(error));
        // Only a failed save gives the button back. After a successful one it stays disabled, so
        // it cannot be clicked a second time while the boot starts again.
        m_save->setEnabled(true);
        return;
    }
    emit saved();
}
