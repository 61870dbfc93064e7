#pragma once

#include <cstdlib>

// The load average of the last minute, printed beside every figure a bench takes; -1 where
// the system gives none.
inline double machineLoad()
{
    double figures[1] = {0};
    return getloadavg(figures, 1) == 1 ? figures[0] : -1;
}
