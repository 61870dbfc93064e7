/*
 * Shows the database connection settings as editable JSON and writes them back on request. A
 * factory reads the masked text first and builds the widget only when that succeeds, so callers
 * must handle null. Saving hands the edited text to DbConfig; a failure appears in a label under
 * the editor, a success reloads the editor and raises a toast.
 */
#include "app/shell/ui/theme/DbConfigSection.h"

#include "app/core/AppError.h"
#include "app/data/DbConfig.h"
#include "app/i18n/Translator.h"
#include "app/rules/FailureText.h"
#include "app/shell/ui/ElidedLabel.h"
#include "app/shell/ui/ToastService.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

DbConfigSection *DbConfigSection::create(QWidget *parent)
{
    try {
        // Read before the widget exists, so a throw here leaves nothing half built and ends in the
        // null return.
        const QString text = DbConfig::maskedText();
        return new DbConfigSection(DbConfig::path(), text, parent);
    } catch (const std::exception &error) {
        qInfo().noquote() << "[tools] connection settings unreadable:" << errorText(error);
        return nullptr;
    }
}

DbConfigSection::DbConfigSection(const QString &path, const QString &text, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dbConfigSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *where = new ElidedLabel(path);
    where->setObjectName(QStringLiteral("dbConfigPath"));
    where->setProperty("muted", true);
    column->addWidget(where);
    m_text = new QPlainTextEdit(text);
    m_text->setObjectName(QStringLiteral("dbConfigText"));
    m_text->setLayoutDirection(Qt::LeftToRight); // JSON reads left to right in both languages
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setMinimumHeight(150);
    column->addWidget(m_text);
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("dbConfigMessage"));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #ef4444; font-size: 12px;"));
    m_message->hide();
    column->addWidget(m_message);
    m_save = new QPushButton(t("Save"));
    m_save->setObjectName(QStringLiteral("dbConfigSave"));
    m_save->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_save, 0, Qt::AlignLeading);
    connect(m_save, &QPushButton::clicked, this, &DbConfigSection::save);
}

// Empty until a save fails; the next save clears it before trying again.
QString DbConfigSection::messageText() const
{
    return m_message->text();
}

void DbConfigSection::save()
{
    m_message->clear();
    m_message->hide();
    // Both ways out of the save have to enable the button again, the early return after a failure
    // included. On failure the editor keeps the typed text, so the user can correct it in place.
    m_save->setEnabled(false);
    try {
        DbConfig::writeEditedText(m_text->toPlainText());
    } catch (const std::exception &error) {
        // The parser's message names the place of the fault; it never holds the password.
        m_message->setText(t("Invalid JSON") + QStringLiteral(": ") + FailureText::forUser(error));
        m_message->show();
        m_save->setEnabled(true);
        return;
    }
    // Reading the text back swaps what was typed, a new password included, for the masked form.
    m_text->setPlainText(DbConfig::maskedText());
    m_save->setEnabled(true);
    ToastService::current().success(t("Success Proccess"), t("The connection settings are used from the next start"));
}
