/*
 * Keeps one button in step with the shift store and the settings, and turns a click into the
 * action that fits the current state. The store's activeChanged and the settings' changed signal
 * both lead to refresh(), which sets the button's look again from the store, so no copy of the
 * shift is kept here. activate() likewise asks the store at the moment of the click instead of
 * relying on what the button shows.
 */
#include "app/operations/ui/ShiftIndicator.h"

#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/operations/ShiftStore.h"
#include "app/operations/ui/CloseShiftDialog.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"
#include "app/shell/ToolStore.h"
#include "app/shell/ui/ErrorToast.h"
#include "app/shell/ui/UiTheme.h"
#include "app/shell/ui/layout/MenuIcons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

ShiftIndicator::ShiftIndicator(PageSession &session, std::optional<bool> compact, bool block, QWidget *parent)
    : QWidget(parent), m_session(session), m_compact(compact), m_button(new QPushButton(this))
{
    setObjectName(QStringLiteral("shiftIndicator"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_button);
    m_button->setObjectName(QStringLiteral("shiftButton"));
    m_button->setCursor(Qt::PointingHandCursor);
    if (block)
        m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_button, &QPushButton::clicked, this, &ShiftIndicator::activate);

    ShiftStore &store = session.store<ShiftStore>();
    connect(&store, &ShiftStore::activeChanged, this, &ShiftIndicator::refresh);
    connect(&session.settings(), &SettingStore::changed, this, &ShiftIndicator::refresh);
    // The signals are connected before these loads, so a change they announce is not missed. A
    // failed load shows a toast and the widget is still built; the refresh() that follows sets the
    // button even when no signal came.
    try {
        session.settings().load();
        if (session.settings().allowShift())
            store.loadActiveShift();
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
    refresh();
}

bool ShiftIndicator::isCompact() const
{
    return m_compact.value_or(m_session.tool().isMobileScreen());
}

void ShiftIndicator::refresh()
{
    const bool shown = m_session.settings().allowShift();
    setVisible(shown);
    if (!shown)
        return;
    const std::optional<SqlRow> &shift = m_session.store<ShiftStore>().active();
    const UiColors &colors = UiTheme::colors();
    if (shift) {
        m_button->setText(numbering::formatShiftNumber(shift->value("shift_number")));
        m_button->setToolTip(t(QStringLiteral("Close Shift")));
        m_button->setIcon(MenuIcons::icon(QStringLiteral("clock"), colors.success, 16));
        m_button->setProperty("variant", QString());
        // QColor::darker() lightens with a factor below 100: 70 gives a brighter tone on the dark
        // theme, 115 a slightly darker one otherwise. Both %1 marks take that colour, %2 the soft
        // hover fill.
        m_button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                                               " font-weight: 600; } QPushButton:hover { background: %2; }")
                                    .arg(colors.success.darker(colors.dark ? 70 : 115).name(),
                                         UiTheme::soft(colors.success, 0.14).name()));
    } else {
        m_button->setText(isCompact() ? QString() : t(QStringLiteral("Start Shift")));
        m_button->setToolTip(t(QStringLiteral("Start Shift")));
        m_button->setIcon(MenuIcons::icon(QStringLiteral("clock"), colors.primary, 16));
        // Removes the style sheet of the open-shift state, which would otherwise keep overriding
        // the outlined variant.
        m_button->setStyleSheet({});
        m_button->setProperty("variant", QStringLiteral("outlined"));
    }
    // Qt does not evaluate style rules again when a dynamic property changes, so the button is
    // repolished to make the new variant show.
    m_button->style()->unpolish(m_button);
    m_button->style()->polish(m_button);
}

void ShiftIndicator::activate()
{
    ShiftStore &store = m_session.store<ShiftStore>();
    if (store.active()) {
        auto *dialog = new CloseShiftDialog(m_session, window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        return;
    }
    // The gate raises the prompt; nothing waits on the answer here.
    try {
        store.requireActive([](bool) {});
    } catch (const std::exception &error) {
        ErrorToast::show(error);
    }
}
