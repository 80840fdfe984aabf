/*
 * Builds, byte by byte, a relocatable object module that declares __DebugBreak, its two variables
 * and the parameter structures of its operations. ModuleWriter appends tagged records to a single
 * buffer and hands out the index numbers by which later records refer to earlier names and types,
 * so the order of its calls is part of the format. DebugBreakDeclarations makes those calls:
 * settings and source lines first, then names and types, then segments and symbols, and last the
 * code, its statement rows and the space for the variables.
 */
#include "tests/tavrowriter/TavroDebugBreakModule.h"

#include <string>
#include <utility>

#include "ToolUtil/tavroformat/TvPut.h"
#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "ToolUtil/tavroformat/TvRecordWriter.h"
#include "tests/tavrowriter/TavroSourceLines.h"
#include "tests/tavrowriter/TavroStatementProgram.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Goes out twice, in the opening record and in the version record, so both follow this one
// constant.
constexpr std::uint8_t kVersion = 10;
// The parent of a name that stands at the top level; 0 cannot serve for that, because it is the
// index of the first name.
constexpr std::uint32_t kNoName = 0xFFFFFFFF;
constexpr std::uint8_t kNameRecord = 1;
// Joined with a segment type in one byte: code gives 0x20 | 1 = 0x21 and idata 0x20 | 4 = 0x24.
constexpr std::uint8_t kRelocatable = 1 << 5;
constexpr std::uint8_t kCodeType = 1;
constexpr std::uint8_t kIdataType = 4;
// Basic types of the debug information.
constexpr std::uint32_t kUnsignedInt = 5;
constexpr std::uint32_t kInt = 6;
constexpr std::uint32_t kLong = 8;
constexpr std::uint32_t kChar = 54;
// The memory of __tinyp data: the register file, reached by two-byte page pointers.
constexpr std::uint8_t kTinyPageMemory = 4;
constexpr std::uint8_t kStructKind = 1;

// A relocatable module record by record, with index numbers as LEB128 (version 10).
class ModuleWriter {
public:
    explicit ModuleWriter(const std::string& name) {
        out_ = {tavro::t_beg_pgm, kVersion, 0, 0x10, 17, 12, 126};
        TvPutString8(name, out_);
        out_.insert(out_.end(), {tavro::t_version, kVersion, 0, 0, 0});
        out_.push_back(tavro::t_aux);
        TvPut16(0, out_);
        out_.push_back(tavro::t_aux_1);
        TvPut16(0x0800, out_);
        TvPutString8("", out_);
        out_.insert(out_.end(), {tavro::t_debug, 5});
    }

    // Writes to the buffer it is given rather than to out_, because most index numbers belong to a
    // body that is still being put together.
    void Num(std::uint32_t value, Bytes& out) const { TvPutULeb(value, out); }
    // A #define of the module's source.
    void Macro(const std::string& name, const std::string& text) {
        out_.push_back(tavro::t_macro);
        TvPutString8(name, out_);
        TvPut16(static_cast<std::uint32_t>(text.size()), out_);
        out_.insert(out_.end(), text.begin(), text.end());
    }
    // Writes a record whose length comes before its body in LEB128; a body of 4 bytes has the
    // single length byte 04, one of 200 bytes has C8 01.
    void Leb(std::uint8_t tag, const Bytes& body) {
        out_.push_back(tag);
        TvPutULeb(body.size(), out_);
        out_.insert(out_.end(), body.begin(), body.end());
    }
    // A memory's pointer size and name, and the memory that data pointers address by default.
    void Memory(std::uint8_t index, std::uint8_t pointerSize, const std::string& name) {
        // The body is built apart from out_ because its length has to be written ahead of it.
        Bytes body{index, pointerSize, static_cast<std::uint8_t>(kUnsignedInt)};
        TvPut32(0, body);
        TvPutString8(name, body);
        out_.push_back(tavro::t_mem_info);
        TvPut16(static_cast<std::uint32_t>(body.size()), out_);
        out_.insert(out_.end(), body.begin(), body.end());
    }
    void SizeType(std::uint32_t basic, std::uint8_t size) {
        out_.insert(out_.end(), {tavro::t_size_type, static_cast<std::uint8_t>(basic), size});
    }
    void DefaultDataMemory(std::uint8_t index) {
        out_.insert(out_.end(), {tavro::t_def_ptr_types, 255, 255, 255, index, 255});
    }
    // The record does not carry its own index: a name's number is its position among the name
    // records, counted from 0. Every name record must therefore go through here, or the numbers
    // returned no longer match the module. A parent has to be a number returned earlier.
    std::uint32_t Name(const std::string& text, std::uint32_t parent = kNoName) {
        Bytes body{kNameRecord};
        TvPut32(static_cast<std::uint32_t>(text.size()), body);
        body.insert(body.end(), text.begin(), text.end());
        TvPut32(parent, body);
        out_.push_back(tavro::t_scoped_name);
        TvPut32(static_cast<std::uint32_t>(body.size()), out_);
        out_.insert(out_.end(), body.begin(), body.end());
        return names_++;
    }
    // Unlike a name, a type carries its index in the record. The fields must be complete on entry,
    // and any type they refer to must already have been written to have a number.
    std::uint32_t Type(std::uint8_t subTag, const Bytes& fields) {
        out_.push_back(tavro::t_type);
        Num(types_, out_);
        out_.push_back(subTag);
        out_.insert(out_.end(), fields.begin(), fields.end());
        return types_++;
    }
    // Makes a variant of the base type that lies in the given memory. A pointer to data there is
    // made of two records, this one and a Pointer to the index it returns.
    std::uint32_t DataIn(std::uint8_t memory, std::uint32_t base) {
        Bytes fields{memory};
        Num(base, fields);
        TvPut32(0, fields);
        fields.push_back(0);  // no target bits
        return Type(tavro::Sub_tag_DATA_ATTRIBUTE, fields);
    }
    std::uint32_t Pointer(std::uint32_t target) {
        Bytes fields;
        Num(target, fields);
        return Type(tavro::Sub_tag_POINTER, fields);
    }
    std::uint32_t Function(std::uint32_t result) {
        Bytes fields;
        Num(result, fields);
        fields.insert(fields.end(), {0, 0});
        return Type(tavro::Sub_tag_FUNCTION, fields);
    }
    struct Member {
        std::string name;
        std::uint32_t type;
        std::uint32_t size;
    };
    // A structure whose members follow each other without gaps.
    std::uint32_t Struct(std::uint32_t name, const std::vector<Member>& members) {
        Bytes fields;
        std::uint32_t offset = 0;
        Bytes list;
        for (const Member& member : members) {
            // Members collect in a list of their own because the total size and the member count
            // come before them in the record.
            TvPut32(offset, list);
            // Name appends to out_ at once, while the structure is still in local buffers, so the
            // member names stand in the module before the type that uses them. The structure's
            // name is their parent, which keeps the several members called handle apart.
            TvPut32(Name(member.name, name), list);
            Num(member.type, list);
            TvPut32(0, list);
            // The running sum is the next member's offset and, after the last, the structure's
            // size: sizes 2, 4, 2 and 4 give offsets 0, 2, 6 and 8 and a size of 12.
            offset += member.size;
        }
        TvPut32(name, fields);
        TvPut32(kStructKind, fields);
        TvPut32(offset, fields);
        TvPut32(static_cast<std::uint32_t>(members.size()), fields);
        fields.insert(fields.end(), list.begin(), list.end());
        return Type(tavro::Sub_tag_STRUCT_UNION, fields);
    }
    void Segment(std::uint32_t index, std::uint8_t type, const std::string& name) {
        out_.push_back(tavro::t_seg);
        out_.push_back(0);
        // The caller picks the segment's index, and Symbol and At must be given the same one.
        Num(index, out_);
        out_.push_back(kRelocatable | type);
        TvPutString8(name, out_);
    }
    void Symbol(std::uint8_t kind, std::uint32_t segment, std::uint32_t offset, std::uint32_t name,
                std::uint32_t type) {
        Bytes rest{kind};
        Num(segment, rest);
        TvPut32(offset, rest);
        TvPut32(name, rest);
        Num(type, rest);
        TvPut16(0, rest);  // no location list
        rest.push_back(0);
        out_.push_back(tavro::t_symbol_def2);
        TvPut32(static_cast<std::uint32_t>(rest.size()), out_);
        out_.insert(out_.end(), rest.begin(), rest.end());
    }
    // The function record after a function's symbol, with empty frame lists.
    void FunctionRecord() {
        out_.push_back(tavro::t_sub_def_func);
        TvPut16(0, out_);
        TvPut16(0, out_);
        TvPut16(1, out_);
        TvPut32(0, out_);
        out_.insert(out_.end(), {0, 0});
        for (int i = 0; i < 2; ++i) {
            out_.push_back(tavro::t_count);
            TvPut32(0, out_);
        }
    }
    void At(std::uint32_t segment, std::uint32_t offset) {
        out_.push_back(tavro::t_org_rel1);
        Num(segment, out_);
        TvPut32(offset, out_);
    }
    void Code(const Bytes& bytes) {
        // Each byte has a tag of its own, so a single instruction byte AF becomes two bytes in the
        // module.
        for (std::uint8_t byte : bytes) out_.insert(out_.end(), {tavro::t_abs_8, byte});
    }
    void BlockBegin(std::uint32_t name) {
        out_.push_back(tavro::t_count);
        TvPut32(0, out_);
        out_.push_back(tavro::t_block_begin3);
        TvPut32(name, out_);
        Leb(tavro::t_source_range1, {1, 0, 1, 0});
    }
    void BlockEnd() { out_.push_back(tavro::t_block_end); }

    Bytes Finish() {
        // Closes the module, so it must be the last call and made once: a second would append
        // another end to the same buffer.
        out_.push_back(tavro::t_end);
        TvPutCheckValue(0, out_);
        out_.push_back(tavro::TvFileTag::kFileEnd);
        return out_;
    }

private:
    // The module so far. It is only ever appended to, so a length cannot be filled in afterwards.
    Bytes out_;
    std::uint32_t names_ = 0;
    // Own types count from 100, above the basic types used here, since both kinds of number go
    // into the same fields: 6 is an int, 100 the first type written.
    std::uint32_t types_ = 100;
};

}  // namespace

namespace tavrotest {

// The library's side as the compiler would describe it: ints of two bytes, a long of four,
// pointers into the register file of two.
std::vector<std::uint8_t> DebugBreakDeclarations() {
    ModuleWriter w("?debug_break");
    w.Macro("__DEBUG_LEVEL", "2 + 3");
    w.Memory(kTinyPageMemory, 2, "TINYP");
    w.DefaultDataMemory(kTinyPageMemory);
    // The first entry spells out std::pair because the list's type is deduced from it; the bare
    // braces after it are then converted.
    for (const auto [basic, size] : {std::pair{kChar, 1}, {kInt, 2}, {kUnsignedInt, 2}, {kLong, 4}})
        w.SizeType(basic, static_cast<std::uint8_t>(size));
    tavrotest::TavroSourceLines lines;
    lines.AddFile({"/toolkit/src/dbgbreak.c", 0, {0, 0, 12, 1, 1, 126}, 0});
    lines.Enter(1, 0);
    w.Leb(tavro::t_source_line_sequence, lines.Payload());

    const std::uint32_t debugBreak = w.Name("__DebugBreak");
    const std::uint32_t operation = w.Name("operation");
    const std::uint32_t operands = w.Name("operands");
    // The inner call runs first, so the attribute gets type 100 and the pointer 101. The
    // structures below use this number, so it has to exist before their table is built.
    const std::uint32_t text = w.Pointer(w.DataIn(kTinyPageMemory, kChar));
    const std::uint32_t function = w.Function(0);
    struct Block {
        const char* name;
        std::vector<ModuleWriter::Member> members;
    };
    // The sizes are given by hand and must agree with the sizes declared above, as Struct derives
    // the offsets from them alone.
    const Block blocks[] = {
        {"__Debug__ExitParams", {{"code", kInt, 2}}},
        {"__Debug__openParams", {{"name", text, 2}, {"mode", kInt, 2}, {"handle", kInt, 2}}},
        {"__Debug__closeParams", {{"handle", kInt, 2}, {"result", kInt, 2}}},
        {"__Debug__readParams",
         {{"handle", kInt, 2}, {"buffer", text, 2}, {"count", kUnsignedInt, 2}, {"done", kInt, 2}}},
        {"__Debug__writeParams",
         {{"handle", kInt, 2}, {"buffer", text, 2}, {"count", kUnsignedInt, 2}, {"done", kInt, 2}}},
        {"__Debug__lseekParams",
         {{"handle", kInt, 2}, {"offset", kLong, 4}, {"origin", kInt, 2}, {"result", kLong, 4}}},
    };
    // Keeps each structure's name and type until the segments are declared, since the type names
    // are written as symbols and a symbol names a segment.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> typeNames;
    for (const Block& block : blocks) {
        const std::uint32_t name = w.Name(block.name);
        typeNames.emplace_back(name, w.Struct(name, block.members));
    }
    const std::uint32_t voidPointer = w.Pointer(w.DataIn(kTinyPageMemory, kChar));

    w.Segment(0, kCodeType, "CODE");
    w.Segment(1, kIdataType, "TINYP_Z");
    w.Symbol(tavro::TvSymbolKind::kPublicSegment, 0, 0, debugBreak, function);
    w.FunctionRecord();
    w.Symbol(tavro::TvSymbolKind::kPublicSegment, 1, 0, operation, kInt);
    // Offset 2 follows the two bytes of operation; together the variables fill bytes 0 to 3 of the
    // segment.
    w.Symbol(tavro::TvSymbolKind::kPublicSegment, 1, 2, operands, voidPointer);
    for (const auto& [name, type] : typeNames) w.Symbol(tavro::TvSymbolKind::kTypeName, 0, 0, name, type);

    w.At(0, 0);
    w.BlockBegin(debugBreak);
    w.Code({0xAF});  // RET
    w.BlockEnd();
    w.Leb(tavro::t_statement_info, tavrotest::StatementCommonPayload(tavrotest::StatementCommon{}));
    tavrotest::TavroStatementProgram program(0, 1, debugBreak + 1);
    program.Row(0, 3, 1, 2);
    w.Leb(tavro::t_statement_info, program.Payload());
    w.At(1, 0);
    // Moving from offset 0 to 4 with no bytes between covers the two variables without giving them
    // contents.
    w.At(1, 4);
    return w.Finish();
}

}  // namespace tavrotest
