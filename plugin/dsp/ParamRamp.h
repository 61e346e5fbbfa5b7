#pragma once

#include <cmath>

/** A linearly smoothed value. The step is recomputed every block from the distance that is left. */
struct ParamRamp
{
    float current = 0.0f;
    float step = 0.0f;
    float target = 0.0f;

    /** Recomputes the step so that the goal is reached after `samples` samples. */
    void setStepFor (float goal, float samples) noexcept
    {
        step = std::abs (goal - current) / samples;
    }

    /** Advances one sample toward the goal. Lands exactly on it once the next step would reach or pass
        it, or when the step is too small to change `current` any more (large values in single precision). */
    void advance (float goal) noexcept
    {
        // Branch-free: a block may move several ramps at once.
        const auto distance = goal - current;
        const auto next = current + (distance > 0.0f ? step : -step);
        const auto lands = ! (std::abs (distance) > step) || next == current;
        current = lands ? goal : next;
    }

    /** True while the ramp rests on its goal: advancing it would change nothing. */
    bool restsOn (float goal) const noexcept { return current == goal; }

    void advance() noexcept { advance (target); }
};
