#include "dsp/Modulation.h"

#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double halfPi = 1.5707963267948966;
constexpr double degreesPerRadian = 57.29577951308232;
} // namespace

void Modulation::setRate (float rateHz, float sampleRate, bool keepPhase) noexcept
{
    // A non-finite rate or a sample rate of 0 would leave the oscillator NaN for good.
    if (! std::isfinite (rateHz) || ! std::isfinite (sampleRate) || sampleRate <= 0.0f)
        return;

    // asin only gives -90..90 degrees; `rising` below puts the previous sample on the right side.
    const auto phaseDegrees = keepPhase ? static_cast<float> (std::asin (current) * degreesPerRadian) : 0.0f;

    rate = rateHz;
    const auto w = static_cast<double> (rateHz) * twoPi / static_cast<double> (sampleRate);
    twoCosW = 2.0 * std::cos (w);

    const auto phi = static_cast<double> (phaseDegrees) * twoPi / 360.0;

    previous = rising ? std::sin (phi - w) : std::sin (phi + w);
    current = std::sin (phi);
    cosW = std::sin (halfPi - w);
}
