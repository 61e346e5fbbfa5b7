/*
 * On Linux, walks the loaded objects with dl_iterate_phdr and picks the one whose loadable
 * segments contain bringOwnCodeIntoMemory's own address. It then reads a byte from every page of
 * that object's readable executable segments so they are resident. Elsewhere nothing happens.
 */
#include "CodePages.h"

#include <JuceHeader.h>

#if JUCE_LINUX
 #include <link.h>
 #include <unistd.h>
#endif

#include <cstdint>

namespace
{
#if JUCE_LINUX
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

    // Returning 0 lets dl_iterate_phdr move on to the next object; the 1 below ends the walk.
    if (! holdsTarget)
        return 0;

    const auto pageSize = static_cast<std::uintptr_t> (sysconf (_SC_PAGESIZE));

    for (int i = 0; i < object->dlpi_phnum; ++i)
    {
        const auto& segment = object->dlpi_phdr[i];

        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0 || (segment.p_flags & PF_R) == 0)
            continue;

        const auto start = object->dlpi_addr + segment.p_vaddr;
        const auto end = start + segment.p_memsz;
        unsigned char sum = 0;

        for (auto page = start & ~(pageSize - 1); page < end; page += pageSize)
            sum = static_cast<unsigned char> (sum + *reinterpret_cast<const volatile unsigned char*> (page < start ? start : page));

        juce::ignoreUnused (sum);
    }

    return 1;
}
#endif
} // namespace

void bringOwnCodeIntoMemory() noexcept
{
   #if JUCE_LINUX
    dl_iterate_phdr (touchCodeOf, reinterpret_cast<void*> (&bringOwnCodeIntoMemory));
   #endif
}
