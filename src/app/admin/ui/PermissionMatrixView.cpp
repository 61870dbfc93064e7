/*
 * Shows the permission matrix as a table of check boxes and, when editing is allowed, adds a box
 * for everything and a search field above it. Ticks go from the table to the model, whose
 * chosenChanged signal brings the head box up to date. A search resets the model's rows and swaps
 * the table for a message when nothing matches. A read-only view has neither the head box nor the
 * search, and its model refuses edits.
 */
#include "app/admin/ui/PermissionMatrixView.h"

#include "app/admin/ui/CheckCellDelegate.h"
#include "app/admin/ui/PermissionMatrixModel.h"
#include "app/i18n/Translator.h"
#include "app/shell/ui/SearchInput.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

PermissionMatrixView::PermissionMatrixView(bool readOnly, QWidget *parent)
    : QWidget(parent), m_model(new PermissionMatrixModel(this)), m_view(new QTableView), m_empty(new QLabel)
{
    setObjectName(QStringLiteral("permissionMatrix"));
    m_model->setReadOnly(readOnly);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (!readOnly) {
        auto *row = new QHBoxLayout;
        m_head = new QCheckBox(t("Permission"));
        m_head->setObjectName(QStringLiteral("permissionHead"));
        m_head->setTristate(true);
        m_search = new QLineEdit;
        m_search->setObjectName(QStringLiteral("permissionSearch"));
        m_search->setPlaceholderText(t("Search permissions"));
        SearchInput::limit(m_search);
        m_search->setClearButtonEnabled(true);
        row->addWidget(m_head);
        row->addStretch();
        row->addWidget(m_search, 1);
        column->addLayout(row);
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
            m_model->setSearch(text);
            m_empty->setText(t("No results for") + QStringLiteral(" \"%1\"").arg(text.trimmed()));
            // The table and the message swap places, so exactly one of them is meant to be visible
            // after a search.
            m_empty->setVisible(m_model->rowCount() == 0);
            m_view->setVisible(m_model->rowCount() > 0);
            // Called directly because setSearch() does not emit chosenChanged.
            refreshHead();
        });
        // Enter in the search box does nothing (it must not press the dialog's Save).
        connect(m_search, &QLineEdit::returnPressed, this, [] {});
        // A three-state box moves itself on before clicked is sent, for example from unchecked to
        // partly checked. toggleHead() then leads to chosenChanged and refreshHead(), which
        // replaces that state with the matrix's real one.
        connect(m_head, &QCheckBox::clicked, this, [this] { m_model->toggleHead(); });
        connect(m_model, &PermissionMatrixModel::chosenChanged, this, &PermissionMatrixView::refreshHead);
    }
    m_view->setObjectName(QStringLiteral("permissionTable"));
    // The model has to be set before the header is configured below, because per-section resize
    // modes need existing sections.
    m_view->setModel(m_model);
    // The group column keeps the standard box beside its caption; the cells centre theirs.
    auto *cells = new CheckCellDelegate(m_view);
    // The view does not take ownership of a column delegate, so the single shared one is a child
    // of m_view.
    for (int section = 1; section < m_model->columnCount(); ++section)
        m_view->setItemDelegateForColumn(section, cells);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setAlternatingRowColors(true);
    m_view->setShowGrid(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(38);
    QHeaderView *header = m_view->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int section = 1; section < m_model->columnCount(); ++section) {
        header->setSectionResizeMode(section, QHeaderView::Fixed);
        header->resizeSection(section, 86);
    }
    header->setDefaultAlignment(Qt::AlignCenter);
    m_view->setMinimumHeight(320);
    m_empty->setObjectName(QStringLiteral("tableEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->hide();
    column->addWidget(m_view, 1);
    column->addWidget(m_empty);
    // Sets the first state of the head box, before any signal has arrived.
    refreshHead();
}

// Copies the matrix's overall tick into the head box. It returns early for a read-only view, where
// that box is not built.
void PermissionMatrixView::refreshHead()
{
    if (!m_head)
        return;
    // Setting the state from the model is not a user action, so the box's change signals are held
    // back until the end of the method.
    const QSignalBlocker quiet(m_head);
    switch (m_model->matrix().headTick()) {
    case PermissionMatrix::Tick::All: m_head->setCheckState(Qt::Checked); break;
    case PermissionMatrix::Tick::Some: m_head->setCheckState(Qt::PartiallyChecked); break;
    case PermissionMatrix::Tick::None: m_head->setCheckState(Qt::Unchecked); break;
    }
}
