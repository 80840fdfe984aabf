/*
 * Chooses segment names for variables and keeps the table of the target's own segments.
 * TaCreateSegments fills one shared table from the registry, and TaSegmentFor then finds a segment
 * by memory code and placement kind, so creation has to come first. The table holds plain pointers
 * to segments the registry owns. The name functions and TaInitTableName do not use the table.
 */
#include "core/compiler_core/src/target/support/TaSegmentNames.h"

#include "core/compiler_core/src/ir/PaSymbol.h"
#include "core/compiler_core/src/ir/PaType.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"

namespace {

std::optional<std::string> SegmentName(const quillc::PaVariableSymbol& variable, const BeSegmentPragma* pragma,
                                       bool constant) {
    if (const char* own = variable.LocationString())
        return std::string(own);
    if (pragma == nullptr || pragma->constant != constant)
        return std::nullopt;
    const quillc::PaType* type = variable.Type();
    // A type without a memory attribute matches only a pragma without one.
    const std::uint16_t memory =
        type != nullptr && type->HasMemoryAttribute() ? type->MemoryAttribute() : fe::kNoMemory;
    if (pragma->memory != memory)
        return std::nullopt;
    return pragma->name;
}

}  // namespace

std::optional<std::string> TaSegmentNames::ConstSegmentName(const quillc::PaVariableSymbol& variable,
                                                            const BeSegmentPragma* pragma) const {
    return SegmentName(variable, pragma, true);
}

std::optional<std::string> TaSegmentNames::DataSegmentName(const quillc::PaVariableSymbol& variable,
                                                           const BeSegmentPragma* pragma) const {
    return SegmentName(variable, pragma, false);
}

// ---- The SAM8 segments of a compilation.

namespace {

using Segment = SegmentRegistry::Segment;

// Segment types as the object writer numbers them.
constexpr std::intptr_t kTypeCode = 1;
constexpr std::intptr_t kTypeData = 3;
constexpr std::intptr_t kTypeXData = 13;
constexpr std::intptr_t kTypeIData = 14;

// The values handed to GetSegment after the name, in its argument order. An initializer such as
// {2, kTypeCode, 2, 1} depends on this order of fields.
struct Attributes {
    std::uint16_t first;
    std::intptr_t type;
    std::intptr_t third;
    std::intptr_t fourth;
};

// A data memory with its five segments. The variables of `_I` and `_Z` share the third
// attribute; `_N` always has 2, `_A` 0, and the initial values (`_ID`) lie in code memory.
struct DataMemory {
    std::string prefix;
    std::intptr_t type;
    std::intptr_t initZeroThird;
    // Slot 0 stays null, because the placement kinds start at 1 and index the array directly.
    Segment* segments[6] = {};  // by placement kind 1 to 5
};

// The suffixes in the order their segments are created, with their placement kinds.
constexpr struct {
    const char* suffix;
    std::uint32_t kind;
} kSuffixes[] = {{"_I", TaPlacement::kInitialized},
                 {"_ID", TaPlacement::kInitValues},
                 {"_Z", TaPlacement::kZeroed},
                 {"_A", TaPlacement::kAbsolute},
                 {"_N", TaPlacement::kNoInit}};

// Holds null pointers and empty lists until TaCreateSegments runs. The near memory stands apart
// from byCode, which ends at code 37.
struct SegmentTable {
    std::vector<Segment*> created;
    Segment* code = nullptr;
    Segment* constC = nullptr;
    Segment* constA = nullptr;
    // Indexed by code minus kStack, so the interrupt vectors (44) are in slot 3.
    Segment* fixed[6] = {};  // codes 41 to 46
    DataMemory near{"NEAR", kTypeXData, 0};
    // Codes 2 to 37, in code order.
    std::vector<DataMemory> byCode;
};

}  // namespace

// Meant for codes 0 to 39. Codes from 41 on would fall through to CODE, although the stack
// segments are created as IDATA or XDATA.
std::uint8_t TaSegmentTypeOfMemory(std::uint32_t memory) {
    if (memory >= TaMemoryCode::kTiny && memory < TaMemoryCode::kBank0) return kTypeIData;
    if (memory == TaMemoryCode::kBank0 || memory == TaMemoryCode::kBank1) return kTypeData;
    if (memory == TaMemoryCode::kNear) return kTypeXData;
    return kTypeCode;
}

namespace {

// One table serves the whole process, so creating segments for another compilation replaces what
// earlier lookups were based on.
SegmentTable& Table() {
    static SegmentTable table;
    return table;
}

// The data memories of codes 2 to 37.
std::vector<DataMemory> CodedMemories() {
    // The order must match the memory codes, because MemoryOfCode uses the code minus 2 as the
    // index.
    std::vector<DataMemory> memories = {{"TINY", kTypeIData, 0}, {"TINY2", kTypeIData, 0},
                                        {"TINYP", kTypeIData, 2}, {"TINY2P", kTypeIData, 2}};
    // The two families alternate, as their codes do. For k = 3, TINYP3 has code 6 + 2 * 2 = 10 and
    // lands at index 8, after the four unnumbered memories and two full pairs.
    for (int k = 1; k <= 15; ++k) {
        memories.push_back({"TINYP" + std::to_string(k), kTypeIData, 0});
        memories.push_back({"TINY2P" + std::to_string(k), kTypeIData, 0});
    }
    // The 4 unnumbered and 30 numbered memories come before this, so BANK0 has index 34, which is
    // code 36.
    memories.push_back({"BANK0", kTypeData, 0});
    memories.push_back({"BANK1", kTypeData, 0});
    return memories;
}

// Null for a code outside 2 to 37 and for any code while the table is still empty. The pointer
// goes stale when TaCreateSegments refills the vector.
DataMemory* MemoryOfCode(std::uint32_t code) {
    SegmentTable& table = Table();
    if (code < TaMemoryCode::kTiny || code > TaMemoryCode::kBank1 || table.byCode.empty())
        return nullptr;
    return &table.byCode[code - TaMemoryCode::kTiny];
}

// Every segment is made through here, so that the created list records the exact order of the
// calls.
Segment* Create(SegmentRegistry& registry, const std::string& name, const Attributes& a) {
    Segment* segment = registry.GetSegment(name, a.first, a.type, a.third, a.fourth);
    Table().created.push_back(segment);
    return segment;
}

// Makes the five segments of one memory and files each under its placement kind. For TINYP, whose
// initZeroThird is 2, TINYP_I, TINYP_Z and TINYP_N get a third attribute of 2, while TINYP_ID and
// TINYP_A keep 0.
void CreateDataMemory(SegmentRegistry& registry, DataMemory& memory) {
    for (const auto& [suffix, kind] : kSuffixes) {
        Attributes a{1, memory.type, 0, 0};
        // The initial values take the code type, whatever the type of the memory they belong to.
        if (kind == TaPlacement::kInitValues)
            a.type = kTypeCode;
        else if (kind == TaPlacement::kNoInit)
            a.third = 2;
        else if (kind != TaPlacement::kAbsolute)
            a.third = memory.initZeroThird;
        memory.segments[kind] = Create(registry, memory.prefix + suffix, a);
    }
}

}  // namespace

// Fills the shared table with 9 single segments and then five for each of the 37 data memories,
// 194 in all. The order of the calls is what TaCreatedSegments reports, so moving a line changes
// that list.
void TaCreateSegments(SegmentRegistry& registry) {
    SegmentTable& table = Table();
    // Drops the pointers of an earlier compilation; without this the created list would grow with
    // each call.
    table = SegmentTable();
    table.code = Create(registry, "CODE", {1, kTypeCode, 0, 0});
    table.fixed[TaMemoryCode::kIntVec - TaMemoryCode::kStack] = Create(registry, "INTVEC", {1, kTypeCode, 0, 1});
    table.fixed[TaMemoryCode::kTinyFuncTable - TaMemoryCode::kStack] =
        Create(registry, "CALLT_C", {1, kTypeCode, 2, 0});
    table.fixed[TaMemoryCode::kSwitchTable - TaMemoryCode::kStack] =
        Create(registry, "SWITCHTAB", {2, kTypeCode, 2, 1});
    table.fixed[TaMemoryCode::kStack - TaMemoryCode::kStack] = Create(registry, "CSTACK", {1, kTypeIData, 0, 0});
    table.fixed[TaMemoryCode::kStack2 - TaMemoryCode::kStack] = Create(registry, "CSTACK2", {1, kTypeIData, 0, 0});
    table.fixed[TaMemoryCode::kStackNear - TaMemoryCode::kStack] =
        Create(registry, "CSTACKN", {1, kTypeXData, 0, 0});
    table.constC = Create(registry, "CONST_C", {1, kTypeCode, 2, 0});
    table.constA = Create(registry, "CONST_A", {1, kTypeCode, 2, 0});

    // Must precede the MemoryOfCode calls below, whose results are dereferenced unchecked and
    // would be null while this vector is empty.
    table.byCode = CodedMemories();
    CreateDataMemory(registry, table.near);
    // After the banks the memories follow in the order of their codes: the two tiny memories,
    // the two paged ones, then the numbered pages of both families side by side.
    CreateDataMemory(registry, *MemoryOfCode(TaMemoryCode::kBank0));
    CreateDataMemory(registry, *MemoryOfCode(TaMemoryCode::kBank1));
    for (std::uint32_t code = TaMemoryCode::kTiny; code < TaMemoryCode::kBank0; ++code)
        CreateDataMemory(registry, *MemoryOfCode(code));
}

const std::vector<SegmentRegistry::Segment*>& TaCreatedSegments() { return Table().created; }

// Finds a segment by memory first and placement kind second. Memory 4 with kind 4 gives TINYP_Z. A
// data memory with kind 0, or a code without segments such as 40, gives NEAR_A. Before
// TaCreateSegments the result is null.
SegmentRegistry::Segment* TaSegmentFor(std::uint32_t memory, std::uint32_t kind) {
    SegmentTable& table = Table();
    // Guards the array index: only kinds 1 to 5 may reach the segments of a data memory.
    const bool suffixed = kind >= TaPlacement::kInitialized && kind <= TaPlacement::kAbsolute;
    if (memory == TaMemoryCode::kCode)
        return table.code;
    if (DataMemory* data = MemoryOfCode(memory))
        return suffixed ? data->segments[kind] : table.near.segments[TaPlacement::kAbsolute];
    if (memory == TaMemoryCode::kNear)
        return table.near.segments[suffixed ? kind : TaPlacement::kAbsolute];
    // Constants have just two segments, so every kind other than absolute shares CONST_C.
    if (memory == TaMemoryCode::kConst)
        return kind == TaPlacement::kAbsolute ? table.constA : table.constC;
    if (memory >= TaMemoryCode::kStack && memory <= TaMemoryCode::kSwitchTable)
        return table.fixed[memory - TaMemoryCode::kStack];
    return table.near.segments[TaPlacement::kAbsolute];
}

// Only the _I and _Z placements have a table, and only for the five memories listed. Memory 5 with
// kind 1 gives "__INIT_TINYP_I"; the numbered pages and the banks give none.
std::optional<std::string> TaInitTableName(std::uint32_t memory, std::uint32_t kind) {
    const char* suffix = kind == TaPlacement::kInitialized ? "_I" : kind == TaPlacement::kZeroed ? "_Z" : nullptr;
    if (suffix == nullptr)
        return std::nullopt;
    const char* table = nullptr;
    switch (memory) {
        case TaMemoryCode::kTiny: table = "__INIT_TINY"; break;
        case TaMemoryCode::kTiny2: table = "__INIT_TINY2"; break;
        // The two paged memories share one pair of tables.
        case TaMemoryCode::kTinyP:
        case TaMemoryCode::kTiny2P: table = "__INIT_TINYP"; break;
        case TaMemoryCode::kNear: table = "__INIT_NEAR"; break;
        default: return std::nullopt;
    }
    return std::string(table) + suffix;
}
