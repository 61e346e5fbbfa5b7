#pragma once

namespace KV
{
/** A JUCE parameter (float, int or bool) that tells the host a change of it may change other parameters.
    Adds no data; only isMetaParameter() differs from the parameter it derives from. */
template <typename ParameterType>
class MetaParameter : public ParameterType
{
public:
    using ParameterType::ParameterType;

    bool isMetaParameter() const override { return true; }
};
} // namespace KV
