/*
 * Builds a JUCE NormalisableRange whose conversion lambdas map 0..1 linearly onto
 * log(min)..log(max), with a snap function that only clamps.
 */
#pragma once

namespace KV
{
/** A 0..1 range that maps logarithmically onto min..max (both positive, min below max). */
template <typename FloatType>
juce::NormalisableRange<FloatType> LogNormRange (FloatType min, FloatType max)
{
    const FloatType logMin = std::log (min);
    // Example: min 20, max 20000 gives logRange = log(1000), so normalised 0.5 becomes exp(log 20
    // + 0.5 * log 1000), about 632.
    const FloatType logRange = std::log (max) - std::log (min);

    return { min,
             max,
             [logMin, logRange] (FloatType start, FloatType end, FloatType normalised)
             {
                 normalised = juce::jlimit (FloatType (0), FloatType (1), normalised);
                 return juce::jlimit (start, end, std::exp (normalised * logRange + logMin));
             },
             [logMin, logRange] (FloatType start, FloatType end, FloatType value)
             {
                 // Clamping before the log keeps values below start from reaching it.
                 value = juce::jlimit (start, end, value);
                 return (std::log (value) - logMin) / logRange;
             },
             [] (FloatType start, FloatType end, FloatType value)
             {
                 return juce::jlimit (start, end, value);
             } };
}
} // namespace KV
