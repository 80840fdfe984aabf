#pragma once
#include <cstdint>
#include <vector>

#include "ToolUtil/general/GeRcObjectShare.h"

class TvRecordReader;

// The parameters that statement programs share: code factor, the bases and ranges of the line
// and column advances of special opcodes, the opcode base and the operand counts of the
// standard opcodes. Several programs name one block by its id.
class OgTavroStatementInfoCommon : public GeRcObjectShare {
public:
    std::uint16_t version = 1;
    std::uint16_t codeFactor = 0;
    std::int16_t lineBase = 0;
    std::uint16_t lineRange = 5;
    std::int16_t startColumnBase = -8;
    std::uint16_t startColumnRange = 17;
    std::int16_t endColumnBase = -20;
    std::uint16_t endColumnRange = 41;
    std::uint8_t opcodeBase = 14;
    std::vector<std::uint8_t> standardLengths;

    // The block's fields after its id.
    static OgTavroStatementInfoCommon* Parse(TvRecordReader& cursor);

    // The address advance, in code units, of the largest special value under the default
    // parameters; "const_add_pc" advances by it whatever the block in use.
    static std::uint32_t DefaultMaxAdvance();

    bool operator==(const OgTavroStatementInfoCommon& other) const;
    bool operator<(const OgTavroStatementInfoCommon& other) const;
};
