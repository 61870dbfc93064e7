/*
 * Draws a titled, bordered box with rows of a label and a value, for groups of figures. The
 * constructor sets up the heading and an empty two-column grid; each add() call then fills the
 * next row.
 */
#include "app/operations/ui/FigureSection.h"

#include "app/shell/ui/UiTheme.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

FigureSection::FigureSection(const QString &title, QWidget *parent) : QFrame(parent), m_grid(new QGridLayout)
{
    setObjectName(QStringLiteral("figureSection"));
    const UiColors &colors = UiTheme::colors();
    // The selector names the object, so the border stays on this frame; the second rule keeps
    // labels inside it from drawing one of their own.
    setStyleSheet(QStringLiteral("QFrame#figureSection { border: 1px solid %1; border-radius: 10px; background: %2; }"
                                 " QFrame#figureSection QLabel { background: transparent; border: none; }")
                      .arg(colors.border.name(), colors.surface.name()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(6);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("figureSectionTitle"));
    heading->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(colors.muted.name()));
    column->addWidget(heading);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(4);
    // Only the label column stretches, which pushes the values to the far edge.
    m_grid->setColumnStretch(0, 1);
    column->addLayout(m_grid);
    column->addStretch(1); // side by side sections keep their rows at the top
}

// Returns the value label so that a caller can change the figure later without adding a row.
QLabel *FigureSection::add(const QString &label, const QString &value, bool strong)
{
    auto *name = new QLabel(label, this);
    auto *amount = new QLabel(value, this);
    // Trailing alignment follows the layout direction: right in left-to-right languages, left in
    // right-to-left ones.
    amount->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
    amount->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (strong) {
        name->setStyleSheet(QStringLiteral("font-weight: 700;"));
        amount->setStyleSheet(QStringLiteral("font-weight: 700;"));
    }
    m_grid->addWidget(name, m_rows, 0);
    m_grid->addWidget(amount, m_rows, 1);
    ++m_rows;
    return amount;
}
