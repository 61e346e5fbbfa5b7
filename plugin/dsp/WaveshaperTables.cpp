/*
 * Builds the distortion lookup tables by sampling a transfer curve at each entry's input and
 * rounding every value to six decimal places. Most curves are monotone cubic splines through
 * hand-placed points, and mirrored() turns a positive half into an odd curve. The lightning curve
 * is straight segments, hard clip and rectify are closed formulas, and the pixelated staircase is
 * computed from the entry index rather than from x. make() maps an index to its curve, with 0 and
 * any unknown index giving the identity, and makeAll() builds indices 0 to 11 in order.
 */
#include "dsp/WaveshaperTables.h"

#include <algorithm>
#include <cmath>
#include <functional>

// The smooth curves are monotone cubic (Hermite) splines through a few chosen points: each piece
// between two points stays between their values, so a curve never overshoots its points, and a
// point with slope 0 is a flat top, a trough or the edge of a plateau.

namespace
{
// A sentinel far outside any real slope: a point left at this value gets its slope computed in the
// constructor, and any other value is kept as given.
constexpr double automatic = -1.0e9; // slope chosen from the neighbouring points

struct Point
{
    double x, y, slope = automatic;
};

class MonotoneCurve
{
public:
    // Expects at least two points, sorted by increasing x.
    explicit MonotoneCurve (std::vector<Point> pointsToUse) : points (std::move (pointsToUse))
    {
        const auto n = points.size();
        std::vector<double> secants (n - 1);

        for (size_t i = 0; i + 1 < n; ++i)
            secants[i] = (points[i + 1].y - points[i].y) / (points[i + 1].x - points[i].x);

        for (size_t i = 0; i < n; ++i)
        {
            if (points[i].slope != automatic)
                continue;

            // The end points have only one neighbouring secant, so they take it directly.
            if (i == 0)
                points[i].slope = secants.front();
            else if (i == n - 1)
                points[i].slope = secants.back();
            else
                points[i].slope = blendedSlope (secants[i - 1], secants[i],
                                                points[i].x - points[i - 1].x,
                                                points[i + 1].x - points[i].x);
        }
    }

    // Outside the first and last x the curve holds the end values flat.
    double operator() (double x) const
    {
        if (x <= points.front().x)
            return points.front().y;

        if (x >= points.back().x)
            return points.back().y;

        // x lies strictly between the end points here, so `next` is neither the first nor past the
        // last point, and a, b bracket x.
        const auto next = std::upper_bound (points.begin(), points.end(), x,
                                            [] (double value, const Point& p) { return value < p.x; });
        const auto& a = *(next - 1);
        const auto& b = *next;
        const auto h = b.x - a.x;
        const auto t = (x - a.x) / h;
        const auto t2 = t * t;
        const auto t3 = t2 * t;

        // Cubic Hermite basis: matches a.y and a.slope at t = 0 and b.y and b.slope at t = 1.
        return (2.0 * t3 - 3.0 * t2 + 1.0) * a.y + (t3 - 2.0 * t2 + t) * h * a.slope
             + (-2.0 * t3 + 3.0 * t2) * b.y + (t3 - t2) * h * b.slope;
    }

private:
    // Weighted harmonic mean of the two secants (0 at a turning point): keeps each piece monotone.
    static double blendedSlope (double left, double right, double leftWidth, double rightWidth)
    {
        // Secants of opposite sign or a zero secant mark a turning point or a plateau, so the
        // slope there is flattened to 0. Worked example with equal widths 1, left 1 and right 3:
        // w1 = w2 = 3, giving 6 / (3 + 1) = 1.5.
        if (left * right <= 0.0)
            return 0.0;

        const auto w1 = 2.0 * rightWidth + leftWidth;
        const auto w2 = rightWidth + 2.0 * leftWidth;
        return (w1 + w2) / (w1 / left + w2 / right);
    }

    std::vector<Point> points;
};

double inputOf (int index)
{
    // Index 0 gives -1, index 250 gives 0 and index 500 gives 1, in steps of 0.004.
    return static_cast<double> (index - WaveshaperTables::centre) / 250.0;
}

// Adding 0 turns -0 into 0.
float toSixPlaces (double value)
{
    // For example, 0.1234567 becomes 0.123457.
    return static_cast<float> (std::round (value * 1.0e6) / 1.0e6 + 0.0);
}

WaveshaperTable fill (const std::function<double (double)>& curve)
{
    WaveshaperTable table (WaveshaperTables::tableSize);

    for (int i = 0; i < WaveshaperTables::tableSize; ++i)
        table[static_cast<size_t> (i)] = toSixPlaces (curve (inputOf (i)));

    return table;
}

// An odd curve from its positive half.
std::function<double (double)> mirrored (std::function<double (double)> positiveHalf)
{
    // The result satisfies f(-x) = -f(x), so only x >= 0 needs defining, and f(0) is
    // positiveHalf(0).
    return [positiveHalf] (double x) { return x >= 0.0 ? positiveHalf (x) : -positiveHalf (-x); };
}

std::function<double (double)> saturation()
{
    return mirrored (MonotoneCurve ({ { 0.0, 0.0, 8.3 }, { 0.02, 0.161 }, { 0.04, 0.3102 }, { 0.1, 0.6783 },
                                      { 0.2, 0.8903 }, { 0.4, 0.9725 }, { 0.6, 0.9884 }, { 0.8, 0.9949 },
                                      { 1.0, 1.0 } }));
}

std::function<double (double)> asymmetric()
{
    // Not mirrored. The negative side sits flat at -1 below -0.12, while the positive side peaks
    // near 0.922 at x = 0.112 and then falls back to about 0.44 at x = 1.
    return MonotoneCurve ({ { -1.0, -1.0, 0.0 }, { -0.12, -1.0, 0.0 }, { -0.1, -0.9744 }, { -0.04, -0.8633 },
                            { -0.02, -0.725 }, { 0.0, 0.0, 37.0 }, { 0.02, 0.5033 }, { 0.04, 0.735 },
                            { 0.1, 0.9193 }, { 0.112, 0.922286, 0.0 }, { 0.2, 0.8407 }, { 0.4, 0.6309 },
                            { 0.6, 0.5071 }, { 0.8, 0.4594 }, { 1.0, 0.442308 } });
}

double hardClip (double x)
{
    // The gain 800 / 79 reaches full scale at |x| = 0.09875.
    return std::clamp (x * 800.0 / 79.0, -1.0, 1.0);
}

std::function<double (double)> tube()
{
    return mirrored (MonotoneCurve ({ { 0.0, 0.0, 36.0 }, { 0.02, 0.6597 }, { 0.04, 0.8411 }, { 0.1, 0.9336 },
                                      { 0.2, 0.9781 }, { 0.4, 0.9961 }, { 0.6, 0.9982 }, { 0.8, 0.9994 },
                                      { 1.0, 1.0 } }));
}

double rectify (double x)
{
    // Never positive: for example, x = ±0.04 gives -0.5, and any |x| >= 0.08 gives -1.
    return -std::min (1.0, 12.5 * std::abs (x));
}

std::function<double (double)> crackly()
{
    // The shallow slope of 0.1 at the origin keeps quiet inputs nearly silent. The two sides use
    // their own points, so the curve is not exactly odd.
    return MonotoneCurve ({ { -1.0, -1.0 }, { -0.6, -0.4525 }, { -0.2, -0.1008 }, { -0.1, -0.0374 },
                            { -0.04, -0.0096 }, { -0.02, -0.0035 }, { 0.0, 0.0, 0.1 }, { 0.02, 0.0026 },
                            { 0.04, 0.0068 }, { 0.1, 0.0308 }, { 0.2, 0.1287 }, { 0.4, 0.4836 },
                            { 0.6, 0.6797 }, { 0.8, 0.848 }, { 1.0, 1.0 } });
}

// Straight segments: a zigzag inside +-0.2, the identity outside.
std::function<double (double)> lightning()
{
    static const std::vector<std::pair<double, double>> corners {
        { 0.0, 0.0 }, { 0.02, 0.2785 }, { 0.036, 0.0458 }, { 0.04, 0.0758 }, { 0.064, 0.4864 },
        { 0.088, 0.0409 }, { 0.1, 0.1718 }, { 0.12, 0.4574 }, { 0.156, 0.0371 }, { 0.176, 0.3118 },
        { 0.2, 0.2 }, { 1.0, 1.0 }
    };

    return mirrored ([] (double x)
                     {
                         // Interpolates on the first segment whose right corner is at or beyond x.
                         // For example, x = 0.01 gives 0.2785 × 0.01 / 0.02 = 0.13925.
                         for (size_t i = 1; i < corners.size(); ++i)
                         {
                             const auto& [x1, y1] = corners[i];

                             if (x <= x1)
                             {
                                 const auto& [x0, y0] = corners[i - 1];
                                 return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
                             }
                         }

                         return corners.back().second;
                     });
}

std::function<double (double)> amp()
{
    // The top end stays at 0.999883 rather than reaching 1.
    return mirrored (MonotoneCurve ({ { 0.0, 0.0, 8.0 }, { 0.02, 0.1385 }, { 0.04, 0.2525 }, { 0.1, 0.5145 },
                                      { 0.2, 0.779 }, { 0.4, 0.9332 }, { 0.6, 0.9719 }, { 0.8, 0.9913 },
                                      { 1.0, 0.999883 } }));
}

std::function<double (double)> bumpy()
{
    // The curve holds a plateau at 1 between 0.268 and 0.46, then folds back down through zero to
    // -1 at x = 1.
    return mirrored (MonotoneCurve ({ { 0.0, 0.0, 13.0 }, { 0.02, 0.2385 }, { 0.04, 0.4224 }, { 0.1, 0.7638 },
                                      { 0.2, 0.9739 }, { 0.268, 1.0, 0.0 }, { 0.46, 1.0, 0.0 },
                                      { 0.6, 0.8027 }, { 0.8, -0.7628 }, { 1.0, -1.0, 0.0 } }));
}

std::function<double (double)> razor()
{
    // Points with slope 0 make each ripple's crests and troughs flat.
    const MonotoneCurve ripples ({ { 0.0, 0.0, 14.0 }, { 0.02, 0.2416 }, { 0.04, 0.4223 }, { 0.1, 0.8155 },
                                   { 0.2, 0.9198, 0.0 }, { 0.28, 0.898, 0.0 }, { 0.4, 0.9363, 0.0 },
                                   { 0.5, 0.898, 0.0 }, { 0.6, 0.9231 }, { 0.66, 0.936, 0.0 },
                                   { 0.74, 0.898, 0.0 }, { 0.8, 0.9159 }, { 0.86, 0.934, 0.0 },
                                   { 0.92, 0.9, 0.0 }, { 0.96, 0.92 } });

    // Past the last ripple the curve shoots up to 1.
    return mirrored ([ripples] (double x)
                     {
                         if (x <= 0.96)
                             return ripples (x);

                         const auto top = ripples (0.96);
                         // A straight ramp from ripples(0.96), which is 0.92, up to 1 at x = 1.
                         // For example, x = 0.98 gives 0.96.
                         return top + (1.0 - top) * (x - 0.96) / 0.04;
                     });
}

// Steps of 0.02, each level a little below the step's upper edge (the gap shrinks toward 1).
double pixelated (int index)
{
    const auto offset = index - WaveshaperTables::centre; // steps of 0.004
    const auto magnitude = std::abs (offset);

    if (magnitude == 0)
        return 0.0;

    // The positive side slopes slightly from 0.019723 at magnitude 1 to 0.01941 at magnitude 4,
    // while the negative side holds a constant level.
    if (magnitude < 5) // the first step, inside +-0.02
        return offset > 0 ? 0.019723 - (magnitude - 1) * (0.019723 - 0.01941) / 3.0 : -0.019312;

    // Each step spans five entries, and magnitude 250 gives 50, capped to 49.
    const auto n = std::min (magnitude / 5, 49); // x from 0.02 n up to 0.02 (n + 1); the ends are +-1

    // How far each level sits below 0.02 (n + 1), between these steps linearly.
    static const std::vector<std::pair<int, double>> gaps {
        { 1, 0.0007 }, { 2, 0.0006 }, { 5, 0.0007 }, { 10, 0.0005 }, { 20, 0.0004 },
        { 30, 0.0003 }, { 40, 0.0001 }, { 49, 0.0 }
    };

    auto gap = 0.0;

    // n is at least 1 here, so the search always finds a pair. For example, n = 3 falls between
    // (2, 0.0006) and (5, 0.0007), giving a gap of about 0.000633 and a level of 0.079367.
    for (size_t i = 1; i < gaps.size(); ++i)
    {
        const auto& [n1, g1] = gaps[i];

        if (n <= n1)
        {
            const auto& [n0, g0] = gaps[i - 1];
            gap = g0 + (g1 - g0) * (n - n0) / static_cast<double> (n1 - n0);
            break;
        }
    }

    const auto level = 0.02 * (n + 1) - gap;
    return offset > 0 ? level : -level;
}
} // namespace

namespace WaveshaperTables
{
WaveshaperTable make (int index)
{
    switch (index)
    {
        case 1:  return fill (saturation());
        case 2:  return fill (asymmetric());
        case 3:  return fill (hardClip);
        case 4:  return fill (tube());
        case 5:  return fill (rectify);
        case 6:  return fill (crackly());
        case 7:  return fill (lightning());
        case 8:  return fill (amp());
        case 9:  return fill (bumpy());
        case 10: return fill (razor());
        case 11:
        {
            // Filled per index because pixelated() works on entry indices rather than inputs.
            WaveshaperTable table (tableSize);

            for (int i = 0; i < tableSize; ++i)
                table[static_cast<size_t> (i)] = toSixPlaces (pixelated (i));

            return table;
        }
        // Covers index 0 and any index outside 1 to 11.
        default: return fill ([] (double x) { return x; });
    }
}

std::array<WaveshaperTable, numTables> makeAll()
{
    std::array<WaveshaperTable, numTables> tables;

    for (int i = 0; i < numTables; ++i)
        tables[static_cast<size_t> (i)] = make (i);

    return tables;
}
} // namespace WaveshaperTables
