#pragma once

#include <QLabel>

// A pill "Per branch" beside a setting that each branch keeps for itself; visible only
// while branches are switched on.
class PerBranchBadge : public QLabel
{
    Q_OBJECT

public:
    explicit PerBranchBadge(bool branchesOn, QWidget *parent = nullptr);
};
