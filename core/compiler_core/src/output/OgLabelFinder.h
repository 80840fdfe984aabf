#pragma once
#include <cstdint>
#include <string>

// The output generator's answers to the built-in assembler about the names a line uses. The
// output generator owns the meaning of a label's flag byte and values; the assembler bridge
// passes them to the engine unchanged, and the engine reads them as OgLabelKind says.
enum OgLabelKind : std::uint8_t {
    kOgLabelAbsolute = 0,     // value1: the value
    kOgLabelRelocatable = 1,  // value16: the segment part's number, value1: the offset in it
    kOgLabelExternal = 2,     // value16: the external symbol's number
};

struct OgFoundLabel {
    std::uint8_t flag = 0;  // an OgLabelKind
    std::uint16_t value16 = 0;
    std::uint32_t value1 = 0;
    std::uint32_t value2 = 0;
};

class OgLabelFinder {
public:
    virtual ~OgLabelFinder() = default;
    virtual bool FindLabel(const std::string& name, OgFoundLabel& found) = 0;
    // Marks the label of the name referenced, when there is one; answers whether there is.
    virtual bool ReferenceLabel(const std::string& name) = 0;
    virtual bool FindSegment(const std::string& name, std::uint32_t& segment) = 0;
    virtual void NoteSegment(const std::string& name) = 0;  // a segment name a line uses
};
