#include "dsp/Filters.h"

#include <algorithm>

namespace
{
// Limits that keep the section stable and its coefficients finite whatever the caller passes.
constexpr float minimumCutoff = 1.0f;
constexpr float maximumCutoffRatio = 0.49f; // of the sample rate: just below Nyquist
constexpr float minimumQ = 0.001f;
constexpr float maximumQ = 1000.0f;
} // namespace

void Filters::reset (float newSampleRate, int channels)
{
    if (std::isfinite (newSampleRate) && newSampleRate > 0.0f)
        sampleRate = newSampleRate;

    numChannels = std::max (1, channels);
    coefficients.assign (5, 0.0f);
    state.assign (static_cast<size_t> (numChannels), std::vector<float> (4, 0.0f));
    dirty = true;
}

void Filters::updateCoefficients (float newCutoff, float newQ) noexcept
{
    // The comparisons also send NaN to the lower limit; a cutoff at or above Nyquist or a
    // quality of 0 or less would give an unstable section or NaN coefficients.
    newCutoff = newCutoff >= minimumCutoff ? newCutoff : minimumCutoff;
    newCutoff = std::min (newCutoff, maximumCutoffRatio * sampleRate);
    newQ = newQ >= minimumQ ? newQ : minimumQ;
    newQ = std::min (newQ, maximumQ);

    if (newCutoff == cutoff && newQ == q && ! dirty)
        return;

    if (coefficients.size() != 5)
        return; // not reset yet: nothing to fill

    dirty = false;

    const auto w = (6.2831855f * newCutoff) / sampleRate;
    const auto s = std::sin (w);
    const auto c = std::cos (w);

    const auto d = s * (0.5f / newQ);
    const auto beta = 0.5f * (1.0f - d) / (1.0f + d);
    const auto gamma = (0.5f + beta) * c;

    const auto b0 = type == highPass ? (0.5f + beta + gamma) / 2.0f
                                     : (0.5f + beta - gamma) / 2.0f;

    coefficients[0] = b0;
    coefficients[1] = type == highPass ? -2.0f * b0 : 2.0f * b0;
    coefficients[2] = b0;
    coefficients[3] = -2.0f * gamma;
    coefficients[4] = 2.0f * beta;

    cutoff = newCutoff;
    q = newQ;
}
