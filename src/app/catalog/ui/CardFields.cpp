/*
 * Places labelled editors in two equally wide grid columns, counting just the shown ones to find
 * the next free cell.
 */
#include "app/catalog/ui/CardFields.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

CardFields::CardFields(QWidget *card, QGridLayout *grid, int firstRow) : m_card(card), m_grid(grid), m_firstRow(firstRow)
{
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
}

QWidget *CardFields::labelled(QWidget *card, const QString &title, QWidget *editor)
{
    auto *cell = new QWidget(card);
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *label = new QLabel(title);
    label->setObjectName(QStringLiteral("fieldLabel"));
    column->addWidget(label);
    column->addWidget(editor);
    return cell;
}

QWidget *CardFields::add(const QString &title, QWidget *editor, bool shown)
{
    QWidget *cell = labelled(m_card, title, editor);
    if (!shown) {
        // The cell is already a child of the card, which therefore owns it although no layout
        // holds it.
        cell->hide();
        return cell;
    }
    // With m_firstRow 2, the third shown field (m_placed 2) lands in row 3, column 0.
    m_grid->addWidget(cell, m_firstRow + m_placed / 2, m_placed % 2);
    ++m_placed;
    return cell;
}
