#pragma once

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "TestHelpers.h"

#include <cmath>
#include <thread>

namespace tavrel::test
{
/** Records what the host is told about parameter changes: "begin id", "id=value", "end id". */
class HostRecorder : private juce::AudioProcessorListener
{
public:
    explicit HostRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    std::vector<std::string> events;

private:
    std::string idOf (int index) const
    {
        auto* param = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]);
        return param != nullptr ? param->paramID.toStdString() : std::to_string (index);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const auto whole = std::round (value) == value;
        events.push_back (idOf (index) + "=" + (whole ? std::to_string ((int) value) : std::to_string (value)));
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ("begin " + idOf (index));
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("end " + idOf (index));
    }

    juce::AudioProcessor& processor;
};

inline juce::Component& childWithID (juce::Component& parent, const juce::String& id)
{
    auto* child = parent.findChildWithID (id);
    if (child == nullptr)
        throw std::runtime_error ("no child with ID " + id.toStdString());
    return *child;
}

template <typename Type>
Type& childWithID (juce::Component& parent, const juce::String& id)
{
    auto* typed = dynamic_cast<Type*> (&childWithID (parent, id));
    if (typed == nullptr)
        throw std::runtime_error ("child " + id.toStdString() + " has another type");
    return *typed;
}

/** The direct child label showing this text. */
inline juce::Label& labelWithText (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == text)
            return *label;

    throw std::runtime_error ("no label " + text.toStdString());
}

inline juce::String description (const juce::Component& c)
{
    return c.getProperties()["description"].toString();
}

/** Whether the component takes clicks itself and lets its children take them: "11", "00", ... */
inline std::string interceptsClicks (const juce::Component& c)
{
    bool self = false, children = false;
    c.getInterceptsMouseClicks (self, children);
    return std::string (self ? "1" : "0") + (children ? "1" : "0");
}

/** A mouse event at a position in the component's own coordinates. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {},
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position, now, 1, dragged);
}

/** The component that a mouse press at this point of the root would reach (honours components that
    let clicks through). */
inline juce::Component* componentForClick (juce::Component& root, juce::Point<int> position)
{
    return root.getComponentAt (position);
}

/** Presses the mouse at a point of the root, drags it by dx and releases it there, delivering the
    events to whatever component the press reaches. Returns that component. */
inline juce::Component* clickAndDrag (juce::Component& root, juce::Point<int> position, float dx = 0.0f)
{
    auto* target = componentForClick (root, position);
    if (target == nullptr)
        return nullptr;

    const auto local = target->getLocalPoint (&root, position).toFloat();
    target->mouseDown (mouseEventAt (*target, local));

    if (dx != 0.0f)
        target->mouseDrag (mouseEventAt (*target, local.translated (dx, 0.0f), true));

    target->mouseUp (mouseEventAt (*target, local.translated (dx, 0.0f), dx != 0.0f));
    return target;
}

/** Paints the component with its children into a fresh transparent image (at least 1 x 1). */
inline juce::Image snapshotOf (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

/** Whether two colours have the same red, green and blue, within a little rounding. */
inline bool sameRgb (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

/** Lets queued messages (async parameter updates, triggered clicks) run. */
inline void pumpMessages (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Changes a parameter (in its own units) from another thread, as host automation does. */
inline void setParameterFromAnotherThread (juce::AudioProcessorValueTreeState& apvts, const juce::String& id,
                                           float value)
{
    std::thread ([&] { setParameter (apvts, id, value); }).join();
}

/** A click as a person makes it: the button handles it through its own click path. */
inline void clickButton (juce::Button& button)
{
    button.triggerClick();
    pumpMessages();
}
} // namespace tavrel::test
