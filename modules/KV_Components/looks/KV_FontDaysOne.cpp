/*
 * Returns the embedded font bytes and their size from the generated BinaryData.
 */
#include "BinaryData.h"

namespace KV::detail
{

const void* getDaysOneData() noexcept
{
    return BinaryData::days_one_ttf;
}

size_t getDaysOneDataSize() noexcept
{
    return (size_t) BinaryData::days_one_ttfSize;
}

} // namespace KV::detail
