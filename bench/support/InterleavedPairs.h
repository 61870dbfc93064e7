#pragma once

#include <QtGlobal>

#include <algorithm>

// QUVENDA_BENCH_PAIRS, at least five (nine when unset).
inline int benchPairs()
{
    const int asked = qEnvironmentVariableIntValue("QUVENDA_BENCH_PAIRS");
    return std::max(5, asked > 0 ? asked : 9);
}

// Runs `first` and `second` in `pairs` pairs, each pair starting with the side the last one
// ended with, so that both meet the same drift of a loaded machine.
template <class First, class Second>
void interleavedPairs(int pairs, First &&first, Second &&second)
{
    for (int i = 0; i < pairs; ++i)
        for (int side = 0; side < 2; ++side) {
            if ((side == 0) == (i % 2 == 0))
                first();
            else
                second();
        }
}
