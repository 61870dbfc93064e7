#pragma once

#include "app/shell/ui/IconTag.h"

// A pill with a building icon and "Per branch" beside a setting that each branch keeps for
// itself; shown only while branches are switched on.
class PerBranchBadge : public IconTag
{
    Q_OBJECT

public:
    explicit PerBranchBadge(bool branchesOn, QWidget *parent = nullptr);
};
