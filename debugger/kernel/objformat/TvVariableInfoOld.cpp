/*
 * Turns the symbol, block, module and segment records of an object file into calls on a Builder,
 * and keeps the maps that later answer which symbol, address or assembler mode belongs to a label.
 * Symbols read outside any block are defined at once. Block begins and ends, and the symbols
 * between them, go into a recorder together with the module and line sequence changes, and
 * FinishFile replays that list in reading order. File-scope symbols are therefore with the builder
 * before any function is opened. During the replay a stack of function scopes, each with its own
 * stack of blocks, says where a symbol belongs. FinishFile must come after the last record, since
 * it also completes the mode map and hands it to the builder.
 */
#include "debugger/kernel/objformat/TvVariableInfoOld.h"

#include <algorithm>
#include <array>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/general/DiSourceLineSequence.h"
#include "ToolUtil/debuginfo/OgTavroLocationExpr1.h"
#include "ToolUtil/tavroformat/TvRecordTags.h"

using namespace dbginfo;

namespace {

// Record tags read here.
constexpr int kTagMacro = tavro::t_macro;
constexpr int kTagSubDefFunc = tavro::t_sub_def_func;
constexpr int kTagSubDefObjAttr = tavro::t_sub_def_obj_attr;
constexpr int kTagCount = tavro::t_count;
constexpr int kTagSymbolDef2 = tavro::t_symbol_def2;
constexpr int kTagSourceRange1 = tavro::t_source_range1;
constexpr int kTagSubDefFrameSize1 = tavro::t_sub_def_frame_size1;

// Storage classes with a meaning of their own.
constexpr std::uint8_t kClassRegister = tavro::TvSymbolKind::kRegister;
constexpr std::uint8_t kClassConstant = tavro::TvSymbolKind::kConstant;
constexpr std::uint8_t kClassUnlocated = tavro::TvSymbolKind::kNoLocation;
constexpr std::uint8_t kClassFrameSelected = tavro::TvSymbolKind::kSelectedFrame;
constexpr std::uint8_t kClassFrameZone = tavro::TvSymbolKind::kFrameZone;

// Flags of the storage classes: bit 0 public, bit 1 function-capable (static storage), bit 2
// variable, bit 3 type name.
constexpr std::array<std::uint8_t, 256> kClassFlags = [] {
    // Classes left at zero define nothing in DefineSymbol, except a function of the unlocated
    // class, which is tested for separately.
    std::array<std::uint8_t, 256> flags{};
    // 7 is public, static storage and variable together; the 6 below is the same without the
    // public bit.
    flags[1] = flags[2] = 7;
    flags[3] = flags[4] = 6;
    flags[6] = 8;
    for (int c : {7, 8, 22, 23, 27, 28}) flags[c] = 4;
    return flags;
}();

// Reports an impossible state and abandons the module being read.
[[noreturn]] void Abandon(const std::string& text) {
    // The report alone does not end the reading; the throw does, with the same exception type that
    // malformed input raises, so callers handle both in one place.
    GeInternalError(text.c_str());
    throw TvFormatError(text);
}

// The module's number form decides the width: two bytes, or a LEB128 number that may be longer
// than 32 bits and is then refused rather than cut off.
std::uint32_t Number32(TvRecordInput& in, bool leb) {
    if (!leb) return TvRead::U16(in);
    const std::uint64_t value = TvRead::ULeb(in);
    if (value > 0xFFFFFFFFu) throw TvFormatError("Index does not fit in 32 bits");
    return static_cast<std::uint32_t>(value);
}

TvLabel LabelOf(const TvVariableInfoOld::Item& item) { return TvVariableInfoOld::Label(item.labelWord, item.start); }

}  // namespace

// One recorded event. Variable-sized data lives in the recorded vectors, and the entry holds only
// positions in them: for a symbol, value and length delimit its bytes in recordedBytes_ and extras
// indexes recordedExtras_. Fields that a kind does not use are zero.
struct TvVariableInfoOld::RecorderEntry {
    enum Kind { kModule, kLineSequence, kSymbol, kBlockBegin, kBlockEnd } kind;
    std::uint32_t value;  // module, sequence index, byte offset or block id
    std::uint32_t length;
    std::uint32_t labelWord;
    std::uint32_t offset;
    std::uint32_t extras;
};

// An open block during the replay. The start label is kept to compute the block's size and the
// offsets of variables in it, the range to give the default start of a variable's scope.
struct TvVariableInfoOld::BlockScope {
    void* handle;
    TvLabel start;
    DiSourceRange range;
};

// The list of blocks is never empty while the function is on the stack: it is created with the
// body in it, and ending the body removes the whole function. Code here calls blocks.back()
// relying on that.
struct TvVariableInfoOld::FunctionScope {
    void* handle;
    std::vector<BlockScope> blocks;  // the body first
};

TvVariableInfoOld::TvVariableInfoOld(bool lebNumbers, Builder& builder) : lebNumbers_(lebNumbers), builder_(builder) {}

TvVariableInfoOld::~TvVariableInfoOld() = default;

std::uint8_t TvVariableInfoOld::ClassFlags(std::uint8_t storageClass) { return kClassFlags[storageClass]; }

// Bits 2 to 5 hold the kind. The codes 4 and 8 both give 1, so DefineSymbol keeps the difference
// in kindIs8: a word of 0x08 gives kind 1 with kindIs8 set, 0x04 gives kind 1 without it.
int TvVariableInfoOld::FunctionKind(std::uint32_t attributeWord) {
    switch (attributeWord & 0x3C) {
        case 0: return 0;
        case 4:
        case 8: return 1;
        case 12: return 2;
        case 16: return 3;
        case 20: return 4;
        default: Abandon("FunctionKind - TvVariableInfoOld: unexpected function kind.");
    }
}

// Bits 6 to 8 hold the variant, of which 0 to 3 are accepted: 0x80 gives 2, while 0x100 is above
// 192 and abandons the module.
int TvVariableInfoOld::FunctionVariant(std::uint32_t attributeWord) {
    const std::uint32_t bits = attributeWord & 0x1C0;
    if (bits > 192) Abandon("FunctionVariant - TvVariableInfoOld: unexpected function variant.");
    return static_cast<int>(bits >> 6);
}

namespace {

// The code is a two-bit field, so 3 is the one value left to refuse. Functions keep it in bits 9
// and 10 of their attribute word, variables in bits 4 and 5.
int Access(std::uint32_t code) {
    if (code == 3) Abandon("Access - TvVariableInfoOld: unexpected access code.");
    return static_cast<int>(code);
}

}  // namespace

int TvVariableInfoOld::FunctionAccess(std::uint32_t attributeWord) { return Access((attributeWord >> 9) & 3); }

int TvVariableInfoOld::VariableAccess(std::uint32_t attributeWord) { return Access((attributeWord >> 4) & 3); }

// A distance has a meaning only within one address space, so both the kind and the index must
// agree before the values are subtracted.
std::uint32_t TvVariableInfoOld::SubtractLabels(const TvLabel& a, const TvLabel& b) {
    if (a.Kind() != b.Kind()) Abandon("Subtracting labels of different kinds");
    if (a.Index() != b.Index()) Abandon("Subtracting addresses in different address spaces");
    return a.Value() - b.Value();
}

// For these classes the place byte names the address space and the value is the address in it. An
// unlocated item gives an empty label; classes whose value is not an address abandon the module.
TvLabel TvVariableInfoOld::GetAddress(const Item& item) {
    switch (item.storageClass) {
        case 1:
        case 2:
        case 3:
        case 4:
        case kClassFrameZone:
            return Address(static_cast<std::uint32_t>(OgTavroLocationExpr1::DecodeOperator(item.place)), item.value);
        case kClassUnlocated: return {};
        default: Abandon("GetAddress - illegal storage class");
    }
}

// The storage class decides how the item's value is to be read: as an address, a signed frame
// offset, a register number or a constant. The start of the location is left to the caller, which
// knows the item that it is relative to.
TvVariableInfoOld::Location TvVariableInfoOld::LocationOf(const Item& item, std::uint64_t size, bool isSigned) {
    Location location;
    location.size = size;
    switch (item.storageClass) {
        case 1:
        case 2:
        case 3:
        case 4:
            location.kind = Location::kAbsolute;
            location.space = static_cast<std::uint32_t>(OgTavroLocationExpr1::DecodeOperator(item.place));
            location.address = item.value;
            break;
        case 7:
            location.kind = Location::kFrameRelative;
            location.offset = static_cast<std::int32_t>(item.value);
            break;
        case kClassFrameSelected:
            location.kind = Location::kFrameRelative;
            location.selector = item.selector;
            location.frame = item.place;
            location.offset = static_cast<std::int32_t>(item.value);
            break;
        case kClassFrameZone:
            location.kind = Location::kFrameZone;
            location.selector = item.selector;
            location.frame = item.place;
            location.address = item.value;
            break;
        case kClassRegister:
            location.kind = Location::kRegister;
            location.registerNumber = item.value;
            break;
        case kClassConstant:
            location.kind = Location::kConstant;
            location.isSigned = isSigned;
            // The 32-bit value is widened by the signedness of the type: 0xFFFFFFFF becomes -1 for
            // a signed type and 4294967295 for an unsigned one.
            location.constant = isSigned ? std::int64_t(static_cast<std::int32_t>(item.value)) : std::int64_t(item.value);
            break;
        case kClassUnlocated: location.kind = Location::kNone; break;
        default: Abandon("Unexpected storage class: " + std::to_string(item.storageClass));
    }
    return location;
}

// The end is stored relative to the start: entry 10, column 3, count 2 and end column 5 give the
// range from (10, 3) to (12, 5). Both positions refer to the line sequence current at this moment,
// so SetLineSequence must come before the records that use it.
DiSourceRange TvVariableInfoOld::RangeOf(std::uint64_t entry, std::uint64_t column, std::uint64_t count,
                                         std::uint64_t endColumn) const {
    const auto start = static_cast<std::uint32_t>(entry);
    return DiSourceRange(DiSourcePosition(start, static_cast<std::uint32_t>(column), sequence_),
                         DiSourcePosition(start + static_cast<std::uint32_t>(count),
                                          static_cast<std::uint32_t>(endColumn), sequence_));
}

// Reads the optional records that follow a symbol or block and stops, without consuming it, at the
// first tag that is not one of them. The loop also ends once both a range and an attribute record
// have been read. With rangeOnly a single range record is taken and the others are left in the
// input.
TvVariableInfoOld::Extras TvVariableInfoOld::ReadExtras(TvRecordInput& in, bool rangeOnly) {
    Extras extras;
    while (!extras.hasRange || !extras.hasAttributes) {
        const int tag = in.Peek();
        if (tag == kTagSourceRange1) {
            TvRead::Byte(in);
            // The payload is cut out by its stated length, so bytes after the four numbers are
            // passed over and the input still stands at the next record.
            TvBufferInput payload(TvRead::Bytes(in, TvRead::ULeb(in)));
            const std::uint64_t entry = TvRead::ULeb(payload);
            const std::uint64_t column = TvRead::ULeb(payload);
            const std::uint64_t count = TvRead::ULeb(payload);
            const std::uint64_t endColumn = TvRead::ULeb(payload);
            extras.range = RangeOf(entry, column, count, endColumn);
            extras.hasRange = true;
            if (rangeOnly) break;
        } else if (tag == kTagSubDefFunc && !rangeOnly) {
            TvRead::Byte(in);
            TvRead::Skip(in, 6);
            // This word is separate from the attribute word of the object attribute record; a
            // function takes bits 10 and 11 from here and the rest of its attributes from the
            // other. Reading it does not set hasAttributes, so the loop goes on to look for that
            // record.
            extras.secondAttributeWord = TvRead::U32(in);
            TvRead::Skip(in, TvRead::Byte(in));
            TvRead::Skip(in, TvRead::Byte(in));
            if (in.Peek() == kTagCount) ReadFrameSizes(in, extras);
        } else if (tag == kTagSubDefObjAttr && !rangeOnly) {
            TvRead::Byte(in);
            TvRead::Skip(in, 2);
            extras.attributeWord = TvRead::U32(in);
            extras.hasAttributes = true;
            // The list is unpacked from the most significant bit of each byte: 0xA0 appends 1, 0,
            // 1, 0, 0, 0, 0, 0. Its length is thus a multiple of eight.
            for (std::uint8_t byte : TvRead::Bytes(in, TvRead::Byte(in))) {
                for (int bit = 7; bit >= 0; --bit) extras.attributeList.push_back((byte >> bit) & 1);
            }
        } else {
            break;
        }
    }
    return extras;
}

void TvVariableInfoOld::ReadFrameSizes(TvRecordInput& in, Extras& extras) {
    TvRead::Byte(in);
    const std::uint32_t count = TvRead::U32(in);
    // A record is at least its tag and four one-byte numbers.
    TvRead::CheckCount(in, count, 5, "Frame size record");
    for (std::uint32_t i = 0; i < count; ++i) {
        if (TvRead::Byte(in) != kTagSubDefFrameSize1) Abandon("Unexpected frame size record");
        TvRead::ULeb(in);  // the record's length
        const std::uint64_t key = TvRead::ULeb(in);
        const std::uint64_t size = TvRead::ULeb(in);
        const std::uint64_t flags = TvRead::ULeb(in);
        // Entries without bit 1 are read to keep the input in step but not kept. When a key comes
        // twice, the later size replaces the earlier one.
        if (flags & 2) extras.frameSizes[key] = size;
    }
}

void TvVariableInfoOld::BeginModule(std::int32_t module, bool bigEndian) {
    // The value -1 means that no module has begun yet. The first module fixes the byte order and
    // the later ones must agree with it.
    if (module_ == -1)
        bigEndian_ = bigEndian;
    else if (bigEndian != bigEndian_)
        Abandon("Cannot handle modules with different endianness");
    // The change is both recorded and carried out now: symbols outside blocks are defined during
    // reading and need the current module, while those in blocks need it again in the replay. The
    // builder is therefore told of each module once in each pass.
    recorder_.push_back({RecorderEntry::kModule, static_cast<std::uint32_t>(module), 0, 0, 0, 0});
    module_ = module;
    // A line sequence belongs to its module, so ranges of the new module must not pick up the
    // previous one.
    sequence_ = nullptr;
    builder_.ModuleStarted(module);
}

void TvVariableInfoOld::SetLineSequence(const DiSourceLineSequence* sequence) {
    recorder_.push_back(
        {RecorderEntry::kLineSequence, static_cast<std::uint32_t>(recordedSequences_.size()), 0, 0, 0, 0});
    recordedSequences_.push_back(sequence);
    sequence_ = sequence;
}

void TvVariableInfoOld::DefineSymbolRecord(TvRecordInput& in, std::uint32_t labelWord, std::uint32_t offset) {
    const std::vector<std::uint8_t> bytes = TvRead::Bytes(in, TvRead::U32(in));
    // The trailing records are read in both cases below, because the input must stand after them
    // whether the symbol is defined now or later. Their ranges are resolved here too, against the
    // sequence current while reading.
    Extras extras = ReadExtras(in, false);
    if (depth_ == 0) {
        DefineSymbol(bytes, labelWord, offset, extras);
        return;
    }
    // The bytes of all recorded symbols lie end to end in one vector: after a first record of 20
    // bytes, the next entry has value 20. The positions must be taken before the insertions that
    // follow.
    recorder_.push_back({RecorderEntry::kSymbol, static_cast<std::uint32_t>(recordedBytes_.size()),
                         static_cast<std::uint32_t>(bytes.size()), labelWord, offset,
                         static_cast<std::uint32_t>(recordedExtras_.size())});
    recordedBytes_.insert(recordedBytes_.end(), bytes.begin(), bytes.end());
    recordedExtras_.push_back(std::move(extras));
}

void TvVariableInfoOld::BeginBlock(TvRecordInput& in, std::uint32_t labelWord, std::uint32_t offset) {
    const std::uint32_t id = TvRead::U32(in);
    Extras extras = in.Peek() == kTagSourceRange1 ? ReadExtras(in, true) : Extras();
    recorder_.push_back({RecorderEntry::kBlockBegin, id, 0, labelWord, offset,
                         static_cast<std::uint32_t>(recordedExtras_.size())});
    // An entry is added even when the block has no range, so that the index stored above refers to
    // this block's extras.
    recordedExtras_.push_back(std::move(extras));
    ++depth_;
}

void TvVariableInfoOld::EndBlock(std::uint32_t labelWord, std::uint32_t offset) {
    // With this check no recorded end lacks a begin, which the scope stacks of the replay depend
    // on.
    if (depth_ == 0) throw TvFormatError("Block end without a block");
    recorder_.push_back({RecorderEntry::kBlockEnd, 0, 0, labelWord, offset, 0});
    --depth_;
}

// Decodes one symbol record and picks what to create, the first match winning: function, variable,
// type name, then assembler symbol. The first three need a type known to the builder, so a symbol
// without one can only become an assembler symbol. The place in the scopes comes from functions_,
// which is empty for symbols defined while reading.
void TvVariableInfoOld::DefineSymbol(const std::vector<std::uint8_t>& bytes, std::uint32_t labelWord,
                                     std::uint32_t offset, const Extras& extras) {
    TvBufferInput record(bytes);
    const std::uint8_t storageClass = TvRead::Byte(record);
    const std::uint8_t selector = TvRead::Byte(record);
    const std::uint8_t place = TvRead::Byte(record);
    const std::uint32_t value = TvRead::U32(record);
    const std::uint32_t nameIndex = TvRead::U32(record);
    const std::uint32_t typeIndex = Number32(record, lebNumbers_);
    const std::uint16_t rangeCount = TvRead::U16(record);
    // A live range takes 13 bytes: an ignored byte, the space, a 4-byte start, three bytes for
    // class, selector and place, and a 4-byte value.
    TvRead::CheckCount(record, rangeCount, 13, "Live range");
    // The symbol itself is the first item, and the live ranges follow it. The initializer follows
    // the order of Item, with the place before the selector, while the record has the selector
    // first.
    std::vector<Item> items{{labelWord, offset, storageClass, place, selector, value}};
    for (std::uint16_t i = 0; i < rangeCount; ++i) {
        TvRead::Byte(record);
        const auto space = static_cast<std::uint32_t>(OgTavroLocationExpr1::DecodeOperator(TvRead::Byte(record)));
        Item item{};
        // The word carries kind 3 in its low bits and the address space from bit 4 up, so space 2
        // gives 0x23. The distances computed later need this to agree with the symbol's own label,
        // or SubtractLabels abandons the module.
        item.labelWord = (space << 4) | 3u;
        item.start = TvRead::U32(record);
        item.storageClass = TvRead::Byte(record);
        item.selector = TvRead::Byte(record);
        item.place = TvRead::Byte(record);
        item.value = TvRead::U32(record);
        items.push_back(item);
    }

    const std::uint8_t flags = ClassFlags(storageClass);
    const Builder::TypeFacts type = typeIndex ? builder_.Type(typeIndex) : Builder::TypeFacts();
    const bool hasType = typeIndex != 0 && type.exists;
    FunctionScope* function = functions_.empty() ? nullptr : &functions_.back();
    const bool isPublic = flags & 1;
    const std::uint32_t word = extras.attributeWord;

    if (((flags & 2) || storageClass == kClassUnlocated) && hasType && type.isFunction) {
        FunctionDefinition definition{};
        definition.nameIndex = nameIndex;
        definition.typeIndex = typeIndex;
        definition.module = module_;
        // A function without a location counts as public although its class does not carry the
        // public bit's meaning of a defined address.
        definition.isPublic = isPublic || storageClass == kClassUnlocated;
        definition.access = FunctionAccess(word);
        definition.secondWordBit10 = (extras.secondAttributeWord >> 10) & 1;
        definition.secondWordBit11 = (extras.secondAttributeWord >> 11) & 1;
        definition.attributeBit1 = (word >> 1) & 1;
        definition.attributeBit0 = word & 1;
        definition.kind = FunctionKind(word);
        definition.kindIs8 = (word & 0x3C) == 8;
        definition.variant = FunctionVariant(word);
        definition.attributeList = extras.attributeList;
        definition.address = GetAddress(items[0]);
        definition.declaration = extras.range;
        const PaSymbol* symbol = builder_.CreateFunction(definition, extras.frameSizes);
        // The builder may create nothing; only real symbols enter the two maps, which are kept as
        // inverses for SymbolAt and AddressOf.
        if (symbol) {
            addresses_[symbol] = definition.address;
            symbolsAt_[definition.address] = symbol;
        }
        return;
    }

    if ((flags & 4) && hasType) {
        VariableDefinition definition{};
        definition.nameIndex = nameIndex;
        definition.typeIndex = typeIndex;
        definition.module = module_;
        definition.isPublic = isPublic;
        definition.declaration = extras.range;
        if (function) {
            const DiSourcePosition blockStart = function->blocks.back().range.Start();
            const DiSourcePosition declared = extras.range.Start();
            // A variable is visible from its own declaration when it has one, otherwise from the
            // start of the innermost block.
            definition.scopeStart = extras.hasRange && !(declared == blockStart) ? declared : blockStart;
        } else {
            definition.scopeStart = extras.range.Start();
        }
        definition.position = LabelOf(items[0]);
        // Builds one location per item, each starting at its distance from the symbol's label.
        // With the symbol at 0x100 and a live range at 0x120 the starts are 0 and 0x20.
        auto locate = [&] {
            for (const Item& item : items) {
                Location location = LocationOf(item, type.size, type.isSigned);
                location.start = SubtractLabels(LabelOf(item), LabelOf(items[0]));
                definition.locations.push_back(location);
            }
        };
        const PaSymbol* symbol = nullptr;
        // Static storage gives the variable a fixed address, so it is entered in the address maps;
        // the open function decides between a static local and a global. Automatic variables have
        // no such address and stay out of the maps.
        if (flags & 2) {
            definition.address = GetAddress(items[0]);
            definition.attributeBit0 = word & 1;
            definition.attributeBit6 = (word >> 6) & 1;
            definition.access = VariableAccess(word);
            locate();
            symbol = function ? builder_.CreateStaticLocal(function->handle, definition)
                              : builder_.CreateGlobalVariable(definition);
            if (symbol) {
                addresses_[symbol] = definition.address;
                symbolsAt_[definition.address] = symbol;
            }
        } else if (storageClass != kClassUnlocated) {
            if (!function) throw TvFormatError("Automatic variable outside a function");
            locate();
            // The start of the last location in record order, not the largest one; a variable
            // without live ranges gets 0.
            definition.extent = definition.locations.back().start;
            const BlockScope& block = function->blocks.back();
            definition.offsetInBlock = SubtractLabels(LabelOf(items[0]), block.start);
            builder_.CreateAutoVariable(function->handle, block.handle, definition);
        } else if (function) {
            builder_.CreateUnlocatedVariable(function->handle, definition);
        }
        return;
    }

    if ((flags & 8) && hasType) {
        builder_.CreateTypeName(function ? function->handle : nullptr, nameIndex, typeIndex);
        return;
    }

    // Reached by variable classes whose symbol has no usable type. Registers and selected frame
    // places have no address to offer and are left out.
    if ((flags & 4) && storageClass != kClassRegister && storageClass != kClassFrameSelected) {
        const TvLabel address = storageClass == kClassUnlocated ? TvLabel() : GetAddress(items[0]);
        builder_.CreateAsmSymbol(nameIndex, module_, isPublic, address);
        asmSymbols_.push_back(std::make_unique<TvAsmSymbolConcrete>(builder_.NameText(nameIndex), module_,
                                                                    isPublic ? 1 : 0, address.Word0(), address.Value()));
    }
}

void TvVariableInfoOld::ReplayBlockBegin(std::uint32_t id, const TvLabel& start, const Extras& extras) {
    // The id alone does not tell a function from a lexical block; the builder's names decide. A
    // lexical block becomes a child of the innermost open block.
    if (builder_.NameIsBlock(id)) {
        if (functions_.empty()) throw TvFormatError("Lexical block outside a function");
        FunctionScope& function = functions_.back();
        void* block = builder_.CreateBlock(function.handle, function.blocks.back().handle, id, start, extras.range);
        function.blocks.push_back({block, start, extras.range});
        return;
    }
    void* handle = builder_.OpenFunction(id, start, extras.range);
    // The function's handle also serves as the handle of its body, so outermost blocks and
    // variables find their parent in the same way as nested ones.
    functions_.push_back({handle, {{handle, start, extras.range}}});
}

void TvVariableInfoOld::ReplayEndBlock(const TvLabel& end) {
    if (functions_.empty()) throw TvFormatError("Block end without a block");
    FunctionScope& function = functions_.back();
    // The size runs from the start of the innermost block to the end label. If that block is the
    // body, the function itself ends and the enclosing function, if there is one, becomes current
    // again.
    const std::uint32_t size = SubtractLabels(end, function.blocks.back().start);
    if (function.blocks.size() == 1) {
        builder_.FunctionEnded(function.handle, size);
        functions_.pop_back();
        return;
    }
    builder_.BlockEnded(function.handle, function.blocks.back().handle, size);
    function.blocks.pop_back();
}

void TvVariableInfoOld::Replay(const RecorderEntry& entry) {
    switch (entry.kind) {
        case RecorderEntry::kModule:
            module_ = static_cast<std::int32_t>(entry.value);
            sequence_ = nullptr;
            builder_.ModuleStarted(module_);
            break;
        case RecorderEntry::kLineSequence: sequence_ = recordedSequences_[entry.value]; break;
        case RecorderEntry::kSymbol: {
            const auto first = recordedBytes_.begin() + entry.value;
            DefineSymbol(std::vector<std::uint8_t>(first, first + entry.length), entry.labelWord, entry.offset,
                         recordedExtras_[entry.extras]);
            break;
        }
        case RecorderEntry::kBlockBegin:
            ReplayBlockBegin(entry.value, Label(entry.labelWord, entry.offset), recordedExtras_[entry.extras]);
            break;
        case RecorderEntry::kBlockEnd: ReplayEndBlock(Label(entry.labelWord, entry.offset)); break;
        default: Abandon("Illegal TvVariableInfoOld Recorder record kind");
    }
}

void TvVariableInfoOld::FinishFile() {
    // The replay must finish before the scopes are cleared, as the handles in them are used until
    // the last block end.
    for (const RecorderEntry& entry : recorder_) Replay(entry);
    recorder_.clear();
    functions_.clear();

    // Code that no segment range covers runs in mode 0: an entry at the end of every range that
    // the next range does not continue.
    std::sort(segmentRanges_.begin(), segmentRanges_.end(),
              [](const auto& a, const auto& b) { return LabelLess()(a.first, b.first); });
    // Ranges of 0x100 bytes at 0 and 0x80 bytes at 0x100 join, so only 0x180 gets an entry.
    // Sorting makes the neighbour check enough. Using emplace keeps a mode change already read for
    // the same label.
    for (std::size_t i = 0; i < segmentRanges_.size(); ++i) {
        const TvLabel& start = segmentRanges_[i].first;
        const TvLabel end(start.Kind(), start.Index(), start.Value() + segmentRanges_[i].second);
        if (i + 1 == segmentRanges_.size() || !(segmentRanges_[i + 1].first == end)) asmModes_.emplace(end, 0);
    }
    builder_.FileComplete(asmModes_);
    complete_ = true;
}

void TvVariableInfoOld::SegmentInfo(TvRecordInput& in) {
    const std::uint16_t count = TvRead::U16(in);
    // A segment is at least its type byte, flags word, name length and range count.
    TvRead::CheckCount(in, count, 7, "Segment");
    for (std::uint16_t s = 0; s < count; ++s) {
        const auto space = static_cast<std::uint32_t>(OgTavroLocationExpr1::DecodeOperator(TvRead::Byte(in)));
        const std::uint32_t flags = TvRead::U32(in);
        const std::vector<std::uint8_t> nameBytes = TvRead::Bytes(in, TvRead::Byte(in));
        const std::string name(nameBytes.begin(), nameBytes.end());
        const std::uint64_t rangeCount = lebNumbers_ ? TvRead::ULeb(in) : TvRead::U16(in);
        TvRead::CheckCount(in, rangeCount, 8, "Segment range");
        std::uint32_t firstStart = 0;
        // Ends are kept in 64 bits so that a range reaching the top of the address space does not
        // wrap: 0xFFFFFF00 plus 0x100 still compares as the largest end.
        std::uint64_t lastEnd = 0;
        for (std::uint64_t r = 0; r < rangeCount; ++r) {
            const std::uint32_t start = TvRead::U32(in);
            const std::uint32_t size = TvRead::U32(in);
            segmentRanges_.push_back({Address(space, start), size});
            if (r == 0) firstStart = start;
            lastEnd = std::max(lastEnd, std::uint64_t(start) + size);
        }
        // Segments with flag bit 1, or without ranges, are not reported to the builder, though
        // their ranges still count for the mode map. The reported size runs from the first range
        // to the largest end, gaps included: 0x20 bytes at 0x100 and 0x10 at 0x200 give 0x110.
        if (rangeCount && !(flags & 2)) {
            builder_.DefineSegment(name, Address(space, firstStart),
                                   static_cast<std::uint32_t>(lastEnd - firstStart));
        }
    }
}

// The stated length includes the two bytes of the id, hence the minimum and the subtraction. A
// later group with the same id replaces the earlier one.
void TvVariableInfoOld::StoreGroup(TvRecordInput& in) {
    const std::uint32_t length = TvRead::U32(in);
    if (length < 2) throw TvFormatError("Record group shorter than its id");
    const std::uint16_t id = TvRead::U16(in);
    groups_[id] = TvRead::Bytes(in, length - 2);
}

// Returns the group's macros as pairs of name and text, and passes its symbols to
// DefineSymbolRecord, which defines or records them by the current block depth. An unknown id
// gives an empty list.
std::vector<std::pair<std::string, std::string>> TvVariableInfoOld::ExpandGroup(std::uint16_t id) {
    std::vector<std::pair<std::string, std::string>> macros;
    auto group = groups_.find(id);
    if (group == groups_.end()) return macros;
    TvBufferInput in(group->second);
    while (in.Remaining()) {
        const std::uint8_t tag = TvRead::Byte(in);
        if (tag == kTagMacro) {
            const std::vector<std::uint8_t> name = TvRead::Bytes(in, TvRead::Byte(in));
            const std::vector<std::uint8_t> text = TvRead::Bytes(in, TvRead::U16(in));
            macros.emplace_back(std::string(name.begin(), name.end()), std::string(text.begin(), text.end()));
        } else if (tag == kTagSymbolDef2) {
            DefineSymbolRecord(in, 0, 0);
        }
    }
    return macros;
}

void TvVariableInfoOld::AsmModeChange(TvRecordInput& in, std::uint32_t labelWord, std::uint32_t offset) {
    // Maps the record's mode number to the one kept in the map: 5 becomes 9 and 6 becomes 5.
    // Numbers past the table become 0.
    static constexpr int kModes[] = {0, 1, 2, 3, 4, 9, 5, 6, 7, 8};
    const std::uint8_t mode = TvRead::Byte(in);
    asmModes_[Label(labelWord, offset)] = mode < std::size(kModes) ? kModes[mode] : 0;
}

// Finds only a symbol that starts exactly at the label, not one that covers it.
const PaSymbol* TvVariableInfoOld::SymbolAt(const TvLabel& label) const {
    auto it = symbolsAt_.find(label);
    return it == symbolsAt_.end() ? nullptr : it->second;
}

TvLabel TvVariableInfoOld::AddressOf(const PaSymbol* symbol) const {
    auto it = addresses_.find(symbol);
    return it == addresses_.end() ? TvLabel() : it->second;
}

// A mode holds from its label until the next entry, so the last entry at or before the label
// answers. With mode 1 at 0x100 and 0 at 0x180, 0x140 gives 1 and 0x180 gives 0. An entry of
// another kind or address space says nothing about this label, which then has mode 0. The entries
// that end the covered ranges exist only after FinishFile.
int TvVariableInfoOld::AsmModeAt(const TvLabel& label) const {
    auto it = asmModes_.upper_bound(label);
    if (it == asmModes_.begin()) return 0;
    --it;
    return it->first.Kind() == label.Kind() && it->first.Index() == label.Index() ? it->second : 0;
}
