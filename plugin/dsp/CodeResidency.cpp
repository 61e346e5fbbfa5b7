#include "CodeResidency.h"

#include <JuceHeader.h>

#include <cstdint>

#if JUCE_LINUX
 #include <link.h>
 #include <unistd.h>
#endif

#if JUCE_LINUX
namespace
{
/** Calls `visit (start, end)` for each loaded, readable and executable segment of an object until it
    returns true; returns whether it did. */
template <typename Visit>
bool visitCodeSegments (const dl_phdr_info* object, Visit&& visit) noexcept
{
    for (int i = 0; i < object->dlpi_phnum; ++i)
    {
        const auto& segment = object->dlpi_phdr[i];

        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0 || (segment.p_flags & PF_R) == 0)
            continue;

        const auto start = static_cast<std::uintptr_t> (object->dlpi_addr + segment.p_vaddr);

        if (visit (start, start + segment.p_memsz))
            return true;
    }

    return false;
}

/** Reads one byte of every page of each executable segment of the object holding `address`. */
int touchCodeOf (dl_phdr_info* object, size_t, void* address) noexcept
{
    const auto target = reinterpret_cast<std::uintptr_t> (address);
    auto holdsTarget = false;

    for (int i = 0; i < object->dlpi_phnum; ++i)
    {
        const auto& segment = object->dlpi_phdr[i];
        const auto start = object->dlpi_addr + segment.p_vaddr;

        if (segment.p_type == PT_LOAD && target >= start && target < start + segment.p_memsz)
            holdsTarget = true;
    }

    if (! holdsTarget)
        return 0;

    const auto pageSize = static_cast<std::uintptr_t> (sysconf (_SC_PAGESIZE));

    visitCodeSegments (object, [pageSize] (std::uintptr_t start, std::uintptr_t end)
    {
        unsigned char sum = 0;

        for (auto page = start & ~(pageSize - 1); page < end; page += pageSize)
            sum = static_cast<unsigned char> (sum + *reinterpret_cast<const volatile unsigned char*> (page < start ? start : page));

        juce::ignoreUnused (sum);
        return false;
    });

    return 1;
}

/** Finds the readable, executable segment that holds `search->start`, and sets the range to it. */
int findCodeSegment (dl_phdr_info* object, size_t, void* search) noexcept
{
    auto& range = *static_cast<CodeRange*> (search);
    const auto target = range.start;

    return visitCodeSegments (object, [&range, target] (std::uintptr_t start, std::uintptr_t end)
    {
        if (target < start || target >= end)
            return false;

        range = { start, end };
        return true;
    }) ? 1 : 0;
}
} // namespace

void bringOwnCodeIntoMemory() noexcept
{
    dl_iterate_phdr (touchCodeOf, reinterpret_cast<void*> (&bringOwnCodeIntoMemory));
}

CodeRange ownCodeRange() noexcept
{
    CodeRange search { reinterpret_cast<std::uintptr_t> (&ownCodeRange), 0 };

    if (dl_iterate_phdr (findCodeSegment, &search) == 0)
        return {};

    return search;
}
#else
void bringOwnCodeIntoMemory() noexcept {}

CodeRange ownCodeRange() noexcept
{
    return {};
}
#endif
