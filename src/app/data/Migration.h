#pragma once

#include <QString>

// One schema step: its recorded name and the SQL it runs (placeholders already expanded).
struct Migration
{
    QString name;
    QString script;
    // Set by a leading "-- foreign_keys: off" line: the step rebuilds a table that others refer
    // to, so foreign keys are switched off around its transaction and checked before COMMIT.
    bool foreignKeysOff = false;
};
