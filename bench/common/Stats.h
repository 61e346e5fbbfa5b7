#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace stats
{
/** The q-quantile (0 the least, 1 the largest) of the values, between the two nearest when it falls
    between them; 0 when there are none. */
template <typename T>
double quantile (std::vector<T> values, double q)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    const auto position = q * (double) (values.size() - 1);
    const auto below = (size_t) std::floor (position);
    const auto above = std::min (below + 1, values.size() - 1);
    return (double) values[below] + (position - (double) below) * ((double) values[above] - (double) values[below]);
}

template <typename T>
double median (std::vector<T> values)
{
    return quantile (std::move (values), 0.5);
}
} // namespace stats
