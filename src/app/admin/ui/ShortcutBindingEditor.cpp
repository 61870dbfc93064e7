/*
 * Shows the shortcut bindings as a column of cards and writes edits straight into the settings
 * form, which holds the real state. The constructor makes a card for each entry of
 * SHORTCUT_ACTIONS and keeps its widgets in m_rows under the action key. A recording or a clear
 * goes through record(), a reset goes directly to the form; both then call refresh() and emit
 * changed(). refresh() itself emits nothing, so the owner may call it in answer to changed()
 * without a loop.
 */
#include "app/admin/ui/ShortcutBindingEditor.h"

#include "app/admin/SystemSettingsForm.h"
#include "app/admin/ui/SettingCard.h"
#include "app/admin/ui/ShortcutRecorder.h"
#include "app/admin/ui/ShortcutScopeTag.h"
#include "app/i18n/Translator.h"
#include "app/shell/KeyboardShortcuts.h"
#include "app/shell/ui/KitIcons.h"
#include "app/shell/ui/ToastService.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QColor amber() { return {0xf5, 0x9e, 0x0b}; }

} // namespace

ShortcutBindingEditor::ShortcutBindingEditor(SystemSettingsForm &form, QWidget *parent) : QWidget(parent), m_form(form)
{
    setObjectName(QStringLiteral("shortcutBindingEditor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Rows are made for the whole action table, including actions that are currently not shown;
    // refresh() hides those, so a feature switched on later needs no new widgets.
    for (const ShortcutAction &action : SHORTCUT_ACTIONS) {
        const QString key = QLatin1String(action.key);
        auto *card = new SettingCard(QStringLiteral("set-shortcut_") + key, QLatin1String(action.icon), t(QString::fromUtf8(action.title)),
                                     t(QString::fromUtf8(action.hint)));
        card->addBadge(new ShortcutScopeTag(QLatin1String(action.scope)));
        auto *controls = new QWidget;
        auto *row = new QHBoxLayout(controls);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto *reset = new QPushButton(t("Reset to default"));
        reset->setObjectName(QStringLiteral("shortcutReset"));
        reset->setProperty("variant", "text");
        reset->setIcon(KitIcons::icon(QStringLiteral("refresh")));
        reset->setCursor(Qt::PointingHandCursor);
        auto *recorder = new ShortcutRecorder;
        recorder->setObjectName(QStringLiteral("recorder_") + key);
        // setValue() does not emit valueChanged(), so neither this first fill nor a later
        // refresh() is taken for an edit.
        recorder->setValue(m_form.binding(key));
        row->addWidget(reset);
        row->addWidget(recorder);
        card->setTrailing(controls);
        column->addWidget(card);
        m_rows.insert(key, {card, recorder, reset});
        connect(recorder, &ShortcutRecorder::valueChanged, this, [this, key](const QString &combo) { record(key, combo); });
        connect(reset, &QPushButton::clicked, this, [this, key] {
            m_form.resetBinding(key);
            refresh();
            emit changed();
        });
    }
    refresh();
}

void ShortcutBindingEditor::record(const QString &action, const QString &combo)
{
    // Recording the combination the action already has is no change: no toast, no changed().
    if (combo == m_form.binding(action))
        return;
    // The form returns the key of the other action holding this combination, or an empty string
    // when there is none. In both cases the rows are refreshed and changed() is emitted.
    const QString other = m_form.setBinding(action, combo);
    if (!other.isEmpty()) {
        const ShortcutAction *known = shortcuts::actionByKey(other);
        ToastService::current().warn(
            t("Duplicate shortcut"),
            t("{combo} is already used by \"{action}\". Shortcuts must be unique.",
              {{"combo", QStringLiteral("\u200E") + shortcuts::displayShortcut(combo) + QStringLiteral("\u200E")},
               {"action", t(QString::fromUtf8(known->title))}}),
            4000);
    }
    refresh();
    emit changed();
}

void ShortcutBindingEditor::refresh()
{
    const QStringList shown = m_form.shownActions();
    // Clashes are worked out for the whole set each time, because changing one action can also
    // clear the mark on its former partner.
    const QSet<QString> clashing = m_form.clashingActions();
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        const Row &row = it.value();
        row.card->setVisible(shown.contains(it.key()));
        if (row.recorder->value() != m_form.binding(it.key()))
            row.recorder->setValue(m_form.binding(it.key()));
        row.reset->setVisible(m_form.differsFromDefault(it.key()));
        const bool clash = clashing.contains(it.key());
        // An invalid colour removes the outline, and the empty note below hides the note line.
        row.card->setOutline(clash ? amber() : QColor());
        row.card->setNote(clash ? t("This combination is used by another action") : QString(), true);
    }
}
