/*
 * Lays out the head of a settings page: title, badge and subtitle on one side, buttons on the
 * other. The constructor leaves the button row empty; addLink() and addSave() append to it, so
 * their call order is the order on screen. Both return the button and connect nothing, which
 * leaves the click handling to the page.
 */
#include "app/admin/ui/SettingsHeader.h"

#include "app/i18n/Translator.h"
#include "app/shell/ui/PerBranchBadge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SettingsHeader::SettingsHeader(const QString &title, const QString &subtitle, bool branchesOn, QWidget *parent)
    : QWidget(parent), m_buttons(new QHBoxLayout)
{
    setObjectName(QStringLiteral("settingsHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    auto *heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("pageTitle"));
    titleRow->addWidget(heading);
    titleRow->addWidget(new PerBranchBadge(branchesOn));
    titleRow->addStretch();
    auto *line = new QLabel(subtitle);
    line->setObjectName(QStringLiteral("pageSubtitle"));
    line->setWordWrap(true);
    texts->addLayout(titleRow);
    texts->addWidget(line);
    // The stretch factor gives spare width to the texts, so the button row keeps its natural width
    // at the end side.
    row->addLayout(texts, 1);
    m_buttons->setSpacing(8);
    // From here the button layout belongs to the row, so buttons added later become children of
    // this header.
    row->addLayout(m_buttons);
}

QPushButton *SettingsHeader::addLink(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setProperty("variant", "outlined");
    button->setCursor(Qt::PointingHandCursor);
    m_buttons->addWidget(button);
    return button;
}

QPushButton *SettingsHeader::addSave()
{
    auto *button = new QPushButton(t("Save"));
    button->setObjectName(QStringLiteral("saveButton"));
    button->setProperty("variant", "primary");
    button->setCursor(Qt::PointingHandCursor);
    m_buttons->addWidget(button);
    return button;
}
