#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/compiler_core/src/ir/BeSegmentNames.h"
#include "core/compiler_core/src/backend/SegmentRegistry.h"

// The SAM8 target's segment names for variables placed by name: a variable's own segment
// (`@ "NAME"`), else the constseg or dataseg pragma in force when its memory is the variable's.
class TaSegmentNames final : public BeSegmentNames {
public:
    std::optional<std::string> ConstSegmentName(const quillc::PaVariableSymbol& variable,
                                                const BeSegmentPragma* pragma) const override;
    std::optional<std::string> DataSegmentName(const quillc::PaVariableSymbol& variable,
                                               const BeSegmentPragma* pragma) const override;
};

// ---- The SAM8 segments of a compilation.

// Memory attribute codes with segments of their own, as the front end's type system numbers
// the memories; the numbered tiny pages interleave: `__tinyp<k>` is 6 + 2(k-1) and
// `__tiny2p<k>` 7 + 2(k-1).
namespace TaMemoryCode {
inline constexpr std::uint32_t kCode = 0;
inline constexpr std::uint32_t kTiny = 2;
inline constexpr std::uint32_t kTiny2 = 3;
inline constexpr std::uint32_t kTinyP = 4;
inline constexpr std::uint32_t kTiny2P = 5;
inline constexpr std::uint32_t kTinyP1 = 6;
inline constexpr std::uint32_t kBank0 = 36;
inline constexpr std::uint32_t kBank1 = 37;
inline constexpr std::uint32_t kNear = 38;
inline constexpr std::uint32_t kConst = 39;
inline constexpr std::uint32_t kGeneric = 40;
inline constexpr std::uint32_t kStack = 41;
inline constexpr std::uint32_t kStack2 = 42;
inline constexpr std::uint32_t kStackNear = 43;
inline constexpr std::uint32_t kIntVec = 44;
inline constexpr std::uint32_t kTinyFuncTable = 45;
inline constexpr std::uint32_t kSwitchTable = 46;
}  // namespace TaMemoryCode

// Placement kinds of an object in its memory: the suffix of its segment.
namespace TaPlacement {
inline constexpr std::uint32_t kNone = 0;
inline constexpr std::uint32_t kInitialized = 1;  // _I
inline constexpr std::uint32_t kInitValues = 2;   // _ID
inline constexpr std::uint32_t kNoInit = 3;       // _N
inline constexpr std::uint32_t kZeroed = 4;       // _Z
inline constexpr std::uint32_t kAbsolute = 5;     // _A
}  // namespace TaPlacement

// Creates every named segment of the SAM8 in the registry, once per compilation and before any
// is looked up; the segments stay the registry's.
void TaCreateSegments(SegmentRegistry& registry);
// The segments in the order they were created (empty before TaCreateSegments).
const std::vector<SegmentRegistry::Segment*>& TaCreatedSegments();
// The segment of an object of a memory and placement kind; what has no segment of its own
// lies in NEAR_A.
SegmentRegistry::Segment* TaSegmentFor(std::uint32_t memory, std::uint32_t kind);
// The segment type of a segment in a memory (code 0 to 39): the register file's tiny pages
// IDATA, its banks DATA, `__near` XDATA, program memory CODE.
std::uint8_t TaSegmentTypeOfMemory(std::uint32_t memory);
// The start-up table that initialises the segment of a memory and placement kind, or none.
std::optional<std::string> TaInitTableName(std::uint32_t memory, std::uint32_t kind);
