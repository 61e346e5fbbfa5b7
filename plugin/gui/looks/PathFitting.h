#pragma once

#include <juce_graphics/juce_graphics.h>

/** Scales and moves the path so that it fills the box as far as its proportions allow, centred in it.
    A path or box without area is left as it is: no scale fits it. */
inline void fitPathInto (juce::Path& path, juce::Rectangle<float> box)
{
    if (box.isEmpty() || path.getBounds().isEmpty())
        return;

    path.applyTransform (path.getTransformToScaleToFit (box, true, juce::Justification::centred));
}
