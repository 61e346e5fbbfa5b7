#pragma once

namespace KV
{
/** A JUCE parameter that tells the host a change of it may change other parameters. */
template <typename ParameterType>
class MetaParameter : public ParameterType
{
public:
    using ParameterType::ParameterType;

    bool isMetaParameter() const override { return true; }
};
} // namespace KV
