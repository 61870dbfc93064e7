#pragma once

#include <QWidget>

// A pill with a building icon and "Per branch" beside a setting that each branch keeps for
// itself; shown only while branches are switched on.
class PerBranchBadge : public QWidget
{
    Q_OBJECT

public:
    explicit PerBranchBadge(bool branchesOn, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};
