#include "dsp/Waveshaper.h"

Waveshaper::Waveshaper() : tables (WaveshaperTables::makeAll())
{
    table = &tables[1];
}

// `table` points into this object's own tables, so a copy must point into its own copy.
Waveshaper::Waveshaper (const Waveshaper& other) : gain (other.gain), tables (other.tables)
{
    table = &tables[static_cast<size_t> (other.table - other.tables.data())];
}

Waveshaper& Waveshaper::operator= (const Waveshaper& other)
{
    if (this != &other)
    {
        tables = other.tables;
        gain = other.gain;
        table = &tables[static_cast<size_t> (other.table - other.tables.data())];
    }

    return *this;
}

void Waveshaper::choose (int distFunction) noexcept
{
    const auto index = distFunction >= 1 && distFunction <= 11 ? distFunction : 1;
    table = &tables[static_cast<size_t> (index)];
    gain = gains[static_cast<size_t> (index)];
}
