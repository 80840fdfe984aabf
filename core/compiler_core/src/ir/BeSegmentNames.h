#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace quillc {
class PaVariableSymbol;
}

// The segment pragma in force where an object is defined: the segment it names, whether it is
// the pragma for constants, and the memory it applies to.
struct BeSegmentPragma {
    std::string name;
    bool constant = false;
    std::uint16_t memory = 0;
};

// The target's answer to which named segment a variable goes to: the segment the variable
// names itself, else the pragma's when it is of the right kind and for the variable's memory.
// No answer means the variable has no named segment and goes where its memory puts it.
class BeSegmentNames {
public:
    virtual ~BeSegmentNames() = default;
    virtual std::optional<std::string> ConstSegmentName(const quillc::PaVariableSymbol& variable,
                                                        const BeSegmentPragma* pragma) const = 0;
    virtual std::optional<std::string> DataSegmentName(const quillc::PaVariableSymbol& variable,
                                                       const BeSegmentPragma* pragma) const = 0;
};
