/*
 * Builds one card of invoice switches and passes the user's changes straight to the shared
 * InvoiceOptionsForm. The constructor makes a row for each item shown under the current settings,
 * and refresh() then copies the form's state back into the boxes, labels and caption fields.
 * Handlers change the form first and refresh afterwards, so the widgets never hold a state of
 * their own that matters. A caption edit is also announced by captionEdited, which lets the owner
 * refresh other cards.
 */
#include "app/admin/ui/InvoiceSwitchCard.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/layout/MenuIcons.h"
#include "app/shell/ui/layout/ShellStyle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

InvoiceSwitchCard::InvoiceSwitchCard(InvoiceOptionsForm &form, const InvoiceOptionGroup &group,
                                     InvoiceOptionsForm::SettingOn settingOn, QWidget *parent)
    : QWidget(parent), m_form(form), m_group(group), m_settingOn(std::move(settingOn)), m_all(new QCheckBox(t("All")))
{
    setObjectName(QStringLiteral("sectionCard"));
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(MenuIcons::pixmap(QLatin1String(group.icon), ShellStyle::primary(), 22, devicePixelRatioF()));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(t(QLatin1String(group.title)));
    title->setObjectName(QStringLiteral("sectionTitle"));
    auto *subtitle = new QLabel(t(QLatin1String(group.subtitle)));
    subtitle->setObjectName(QStringLiteral("sectionSubtitle"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    head->addWidget(icon, 0, Qt::AlignTop);
    head->addLayout(texts, 1);
    m_all->setObjectName(QStringLiteral("allBox_") + QLatin1String(group.key));
    head->addWidget(m_all, 0, Qt::AlignTop);
    column->addLayout(head);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    int index = 0;
    for (const InvoiceOptionItem &item : group.items) {
        // Decided once, at construction: a setting that changes later does not add or remove rows.
        // Skipped items do not advance index, so they leave no gap in the grid.
        if (!InvoiceOptionsForm::isShown(item, m_settingOn))
            continue;
        auto *cell = new QWidget;
        auto *row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto *box = new QCheckBox;
        box->setObjectName(QStringLiteral("box_%1_%2").arg(QLatin1String(group.key), QLatin1String(item.key)));
        auto *label = new QLabel;
        QLineEdit *caption = nullptr;
        row->addWidget(box);
        row->addWidget(label, 1);
        // An empty captionKey marks an item with a fixed label. Its row keeps a null caption,
        // which refresh() must not touch.
        if (*item.captionKey) {
            caption = new QLineEdit;
            caption->setPlaceholderText(t(QLatin1String(item.captionKey)));
            caption->setText(m_form.caption(QLatin1String(item.captionKey)));
            row->addWidget(caption, 1);
            const QString key = QLatin1String(item.captionKey);
            // textEdited fires for typing but not for setText(), so a refresh() that fills the
            // field cannot start a round of signals between cards.
            connect(caption, &QLineEdit::textEdited, this, [this, key](const QString &text) {
                m_form.setCaption(key, text);
                emit captionEdited();
            });
        }
        // The item is captured by value because the loop's reference does not outlast the
        // constructor's call. The refresh afterwards swaps label and field and updates the "All"
        // box.
        connect(box, &QCheckBox::toggled, this, [this, item](bool on) {
            m_form.setOn(QLatin1String(m_group.key), QLatin1String(item.key), on);
            refresh();
        });
        grid->addWidget(cell, index / 2, index % 2);
        m_rows.append({item, box, label, caption});
        ++index;
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    column->addStretch();
    // Uses clicked rather than toggled, so only the user's own action sets the whole group;
    // refresh() changing this box does not.
    connect(m_all, &QCheckBox::clicked, this, [this](bool on) {
        m_form.setAll(m_group, on, m_settingOn);
        refresh();
    });
    refresh();
}

// Finds the box by item key; the result is null for an unknown key and for an item that was not
// shown when the card was built.
QCheckBox *InvoiceSwitchCard::box(const QString &item) const
{
    for (const Row &row : m_rows) {
        if (QLatin1String(row.item.key) == item)
            return row.box;
    }
    return nullptr;
}

void InvoiceSwitchCard::refresh()
{
    for (const Row &row : std::as_const(m_rows)) {
        const bool on = m_form.isOn(QLatin1String(m_group.key), QLatin1String(row.item.key));
        // Without the blocker setChecked() would emit toggled, whose handler writes to the form
        // and calls refresh() again.
        const QSignalBlocker quiet(row.box);
        row.box->setChecked(on);
        auto *label = static_cast<QLabel *>(row.label);
        if (!*row.item.captionKey) {
            label->setText(t(QLatin1String(row.item.label)));
            continue;
        }
        // Off: the caption that will print (the user's, else the translation); on: its field.
        const QString own = m_form.caption(QLatin1String(row.item.captionKey)).trimmed();
        label->setText(own.isEmpty() ? t(QLatin1String(row.item.captionKey)) : own);
        label->setVisible(!on);
        auto *caption = static_cast<QLineEdit *>(row.caption);
        // The field being typed in is left alone, since setText() would move the cursor to the
        // end.
        if (!caption->hasFocus())
            caption->setText(m_form.caption(QLatin1String(row.item.captionKey)));
        caption->setVisible(on);
    }
    const QSignalBlocker quiet(m_all);
    m_all->setChecked(m_form.allOn(m_group, m_settingOn));
}
