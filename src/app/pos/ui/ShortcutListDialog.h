#pragma once

#include <QDialog>

class PageSession;

// "Keyboard shortcuts": every available action that has a key, in catalogue order, with
// its icon, title, scope, hint and key; "Edit shortcuts" for users who may see settings.
class ShortcutListDialog : public QDialog
{
    Q_OBJECT
public:
    ShortcutListDialog(PageSession &session, QWidget *parent = nullptr);
    int rowCount() const { return m_rows; }

private:
    int m_rows = 0;
};
