#pragma once

#include <algorithm>
#include <vector>

// The middle of a benchmark's timed runs (the mean of the two middle ones for an even count);
// 0 for no runs. Interleaved pairs compare the medians of both sides.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
