/*
 * Shows how far a backup or a restore has come, drawing everything from the store's progress
 * state. The constructor builds fixed widgets once, then refresh() fills them, at first directly
 * and afterwards on each progressChanged signal. No progress is kept here apart from what the
 * widgets show. The two event handlers hold the window open while the store is at work.
 */
#include "app/backups/ui/BackupProgressDialog.h"

#include "app/backups/BackupStore.h"
#include "app/i18n/Translator.h"
#include "app/backups/ui/BackupIcons.h"
#include "app/backups/ui/BackupTableName.h"
#include "app/shell/ui/UiTheme.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

BackupProgressDialog::BackupProgressDialog(BackupStore &store, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_store(store)
{
    setObjectName(QStringLiteral("backupProgressDialog"));
    setModal(true);
    setMinimumWidth(420);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 22);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    m_icon = new QLabel(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    QFont titleFont = m_title->font();
    // A font set in pixels reports a point size of -1, so the size is scaled in the unit the font
    // uses: 10 pt becomes 12 pt, while 14 px becomes 16 px, since 16.8 is cut to a whole number.
    if (titleFont.pointSizeF() > 0)
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    else
        titleFont.setPixelSize(int(titleFont.pixelSize() * 1.2));
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    head->addWidget(m_icon);
    head->addWidget(m_title, 1);
    column->addLayout(head);
    m_step = new QLabel(this);
    QFont stepFont = m_step->font();
    stepFont.setBold(true);
    m_step->setFont(stepFont);
    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("sectionSubtitle"));
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(true);
    column->addWidget(m_step);
    column->addWidget(m_detail);
    column->addWidget(m_bar);
    m_steps = new QVBoxLayout;
    m_steps->setSpacing(6);
    column->addLayout(m_steps);
    m_warning = new QLabel(t(QStringLiteral("Do not close the application while restoring.")), this);
    m_warning->setObjectName(QStringLiteral("backupWarning"));
    m_warning->setWordWrap(true);
    column->addWidget(m_warning);
    connect(&m_store, &BackupStore::progressChanged, this, &BackupProgressDialog::refresh);
    // Must come last: refresh() writes to every widget made above.
    refresh();
}

int BackupProgressDialog::percent() const { return m_bar->value(); }

void BackupProgressDialog::refresh()
{
    const BackupProgressState &p = m_store.progress();
    const bool restoring = p.mode == QLatin1String("restore");
    setWindowTitle(t(restoring ? QStringLiteral("Restoring Backup") : QStringLiteral("Creating Backup")));
    m_title->setText(windowTitle());
    const QColor accent = UiTheme::colors().primary;
    m_icon->setPixmap(backupicons::pixmap(restoring ? QStringLiteral("history") : QStringLiteral("database"), accent, 28,
                                       devicePixelRatioF()));
    // The step named by the state comes first, then the one at stepIndex; value() gives an empty
    // string for an index outside the list, where at() would not be allowed.
    const QString current = p.step.isEmpty() ? p.steps.value(p.stepIndex) : p.step;
    m_step->setText(current.isEmpty() ? QString() : t(BackupProgressState::stepLabel(current)));
    QString detail;
    if (!p.table.isEmpty()) {
        detail = backupTableName(p.table);
        // The count is left out while no total is known, which also avoids showing "3/0".
        if (p.total > 0)
            detail += QStringLiteral(" (%1/%2)").arg(p.done).arg(p.total);
    }
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
    m_bar->setValue(p.percent());
    // Taking an item from a layout deletes neither the item nor its label, so both are deleted
    // here, the label first because it is reached through the item.
    while (QLayoutItem *item = m_steps->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < p.steps.size(); ++i) {
        // With three steps and stepIndex 1 the marks are ✓, ● and ○; a stepIndex of 3 would mark
        // all three as done.
        const bool done = i < p.stepIndex;
        const bool running = i == p.stepIndex;
        auto *row = new QLabel(this);
        const QString mark = done ? QStringLiteral("✓") : running ? QStringLiteral("●") : QStringLiteral("○");
        row->setText(mark + QStringLiteral("  ") + t(BackupProgressState::stepLabel(p.steps.at(i))));
        row->setProperty("state", done ? "done" : running ? "running" : "waiting");
        QPalette palette = row->palette();
        palette.setColor(QPalette::WindowText, done ? accent : running ? palette.color(QPalette::WindowText)
                                                                       : palette.color(QPalette::PlaceholderText));
        row->setPalette(palette);
        m_steps->addWidget(row);
    }
    m_warning->setVisible(restoring);
}

void BackupProgressDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would otherwise reject, and so hide, the dialog on Escape without asking
    // closeEvent's question about the store.
    if (event->key() == Qt::Key_Escape)
        return; // the operation cannot be cancelled from here
    QDialog::keyPressEvent(event);
}

void BackupProgressDialog::closeEvent(QCloseEvent *event)
{
    // A close request from the window system is refused only while the store is busy.
    if (m_store.busy())
        event->ignore();
    else
        QDialog::closeEvent(event);
}
