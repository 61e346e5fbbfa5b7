#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Fonts
{
    /** The editor's main font ("Days One" Regular, embedded) at the given height in pixels.

        Always the same object: each call sets its height, so use the result at once (copy it into a
        Graphics context or a label) and never hold the reference across another call. Each call also
        sets JUCE's default minimum horizontal scale to 1, so fitted text is shortened, never squeezed.
    */
    juce::Font& getMainFont (float height);
}
