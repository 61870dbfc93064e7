#pragma once

class QGridLayout;
class QString;
class QWidget;

// The labelled fields of a narrow-screen card, two a line below the card's own first lines.
// A field that is not shown is kept in the card (hidden) but not placed, so the shown ones
// leave no holes and the caller can still read every editor.
class CardFields
{
public:
    CardFields(QWidget *card, QGridLayout *grid, int firstRow);

    // The editor under its title; returns the cell holding both.
    QWidget *add(const QString &title, QWidget *editor, bool shown = true);
    // Such a cell, for the caller to place.
    static QWidget *labelled(QWidget *card, const QString &title, QWidget *editor);

private:
    QWidget *m_card;
    QGridLayout *m_grid;
    int m_firstRow;
    int m_placed = 0;
};
