#pragma once

#include "MachineLoad.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>

// What the report benchmarks print beside each figure and how often they run it.
namespace reportbench {

inline double load() { return machineLoad(); }

// Runs a side for each figure: QUVENDA_BENCH_RUNS, at least 5.
inline int runs()
{
    bool ok = false;
    const int asked = qEnvironmentVariable("QUVENDA_BENCH_RUNS").toInt(&ok);
    return ok ? std::max(5, asked) : 5;
}

// One pair of an interleaved measurement: the project's side first on even runs, the other
// side first on odd ones, so neither always runs on the caches the other warmed.
template <class Ours, class Theirs>
void inTurn(int run, Ours &&ours, Theirs &&theirs)
{
    if (run % 2) {
        theirs();
        ours();
    } else {
        ours();
        theirs();
    }
}

} // namespace reportbench
