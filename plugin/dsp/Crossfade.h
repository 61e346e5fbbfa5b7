#pragma once

/** Glides a stored value toward each new value over a few milliseconds once started. */
struct Crossfade
{
    bool fading = false;
    float position = 0.0f;
    float step = 0.00001f;

    void start() noexcept
    {
        fading = true;
        position = 0.0f;
    }

    /** Returns the glided value for the new input x, given the previous output y. */
    float process (float x, float y) noexcept
    {
        if (! fading)
            return x;

        if (position + step > 1.0f)
        {
            fading = false;
            return x;
        }

        const auto out = (1.0f - position) * y + position * x;
        position += step;
        return out;
    }
};
