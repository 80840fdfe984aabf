#pragma once
#include <cstdint>

#include "ToolUtil/debuginfo/OgCfiNamesPtr.h"

class OgTavroCfi;

// Answers the call-frame names block of an index, for readers that name registers and frames
// through the call-frame information read so far.
class DiResourceNamesLookup {
public:
    virtual ~DiResourceNamesLookup() = default;
    virtual OgCfiNamesPtr Lookup(std::uint32_t index) const = 0;
};

// The loader's look-up: the names blocks that its call-frame block reader has read so far; an
// index that no names record defined yet gives an empty reference.
class NamesLookup : public DiResourceNamesLookup {
public:
    explicit NamesLookup(const OgTavroCfi& reader) : reader_(&reader) {}
    OgCfiNamesPtr Lookup(std::uint32_t index) const override;

private:
    const OgTavroCfi* reader_;
};
