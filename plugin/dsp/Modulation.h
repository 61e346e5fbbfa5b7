#pragma once

/**
    A recursive sine oscillator (y[n] = 2 cos(w) y[n-1] - y[n-2]) in double precision.

    It is pinned to exactly -1 and 1 at its peaks, so rounding never lets it grow, and setRate() can
    change the frequency without a jump in value or direction.
*/
struct Modulation
{
    /** Sets the frequency; with keepPhase the wave continues from its present value and direction. */
    void setRate (float rateHz, float sampleRate, bool keepPhase) noexcept;

    /** The next sample, within -1 to 1. */
    float process() noexcept
    {
        const auto y = twoCosW * current - previous;

        if (y >= 1.0)
        {
            // restart exactly at the peak
            current = 1.0;
            previous = cosW;
        }
        else if (y <= -1.0)
        {
            current = -1.0;
            previous = -cosW;
        }
        else
        {
            previous = current;
            current = y;
        }

        rising = current > static_cast<double> (lastOutput);
        lastOutput = static_cast<float> (current);
        return lastOutput;
    }

    bool rising = false;
    float lastOutput = 0.0f;
    float rate = 0.0f;
    double twoCosW = 0.0;
    double current = 0.0;
    double previous = 0.0;
    double cosW = 0.0;
};
