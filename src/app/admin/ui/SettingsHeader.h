#pragma once

#include <QWidget>

class QHBoxLayout;
class QPushButton;

// The head of a settings page: the title with the per-branch badge, the line under it, and
// the page's buttons on the end side (a link to the neighbouring settings page, "Save").
class SettingsHeader : public QWidget
{
    Q_OBJECT
public:
    SettingsHeader(const QString &title, const QString &subtitle, bool branchesOn, QWidget *parent = nullptr);

    QPushButton *addLink(const QString &text);
    QPushButton *addSave();

private:
    QHBoxLayout *m_buttons;
};
