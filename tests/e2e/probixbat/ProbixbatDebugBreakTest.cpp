#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolUtil/tavroformat/TvPut.h"
#include "ToolUtil/tavroformat/TvRecordTags.h"
#include "ToolUtil/tavroformat/TvRecordWriter.h"
#include "tests/e2e/ToolRun.h"
#include "tests/tavrowriter/TavroSourceLines.h"
#include "tests/tavrowriter/TavroStatementProgram.h"

// Programs that reach the host's files through the tool kit's library functions: each fills a
// parameter block and calls __DebugBreak, where mimicbatch reads the request through the
// program's C debug information and the kernel's expression evaluator, serves it and writes the
// result back.
//
// Until the compiler writes object files, the C declarations of the library's side come from a
// module this test writes as the compiler lays one out: __DebugBreak with a statement, the
// variables `operation` and `operands`, and the parameter blocks' structures under their type
// names. It takes the place of the tool kit's module that gives the same three labels without
// debug information.

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kVersion = 10;
constexpr std::uint32_t kNoName = 0xFFFFFFFF;
constexpr std::uint8_t kNameRecord = 1;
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

    void Num(std::uint32_t value, Bytes& out) const { TvPutULeb(value, out); }
    // A #define of the module's source.
    void Macro(const std::string& name, const std::string& text) {
        out_.push_back(tavro::t_macro);
        TvPutString8(name, out_);
        TvPut16(static_cast<std::uint32_t>(text.size()), out_);
        out_.insert(out_.end(), text.begin(), text.end());
    }
    void Leb(std::uint8_t tag, const Bytes& body) {
        out_.push_back(tag);
        TvPutULeb(body.size(), out_);
        out_.insert(out_.end(), body.begin(), body.end());
    }
    // A memory's pointer size and name, and the memory that data pointers address by default.
    void Memory(std::uint8_t index, std::uint8_t pointerSize, const std::string& name) {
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
    void DefaultDataMemory(std::uint8_t index) { out_.insert(out_.end(), {tavro::t_def_ptr_types, 255, 255, 255, index, 255}); }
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
    std::uint32_t Type(std::uint8_t subTag, const Bytes& fields) {
        out_.push_back(tavro::t_type);
        Num(types_, out_);
        out_.push_back(subTag);
        out_.insert(out_.end(), fields.begin(), fields.end());
        return types_++;
    }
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
            TvPut32(offset, list);
            TvPut32(Name(member.name, name), list);
            Num(member.type, list);
            TvPut32(0, list);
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
        Num(index, out_);
        out_.push_back(kRelocatable | type);
        TvPutString8(name, out_);
    }
    void Symbol(std::uint8_t kind, std::uint32_t segment, std::uint32_t offset, std::uint32_t name, std::uint32_t type) {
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
        out_.push_back(tavro::t_end);
        TvPutCheckValue(0, out_);
        out_.push_back(tavro::TvFileTag::kFileEnd);
        return out_;
    }

private:
    Bytes out_;
    std::uint32_t names_ = 0;
    std::uint32_t types_ = 100;
};

// The library's side as the compiler would describe it: ints of two bytes, a long of four,
// pointers into the register file of two.
Bytes DebugBreakDeclarations() {
    ModuleWriter w("?debug_break");
    w.Macro("__DEBUG_LEVEL", "2 + 3");
    w.Memory(kTinyPageMemory, 2, "TINYP");
    w.DefaultDataMemory(kTinyPageMemory);
    for (const auto [basic, size] : {std::pair{kChar, 1}, {kInt, 2}, {kUnsignedInt, 2}, {kLong, 4}})
        w.SizeType(basic, static_cast<std::uint8_t>(size));
    tavrotest::TavroSourceLines lines;
    lines.AddFile({"/toolkit/src/dbgbreak.c", 0, {0, 0, 12, 1, 1, 126}, 0});
    lines.Enter(1, 0);
    w.Leb(tavro::t_source_line_sequence, lines.Payload());

    const std::uint32_t debugBreak = w.Name("__DebugBreak");
    const std::uint32_t operation = w.Name("operation");
    const std::uint32_t operands = w.Name("operands");
    const std::uint32_t text = w.Pointer(w.DataIn(kTinyPageMemory, kChar));
    const std::uint32_t function = w.Function(0);
    struct Block {
        const char* name;
        std::vector<ModuleWriter::Member> members;
    };
    const Block blocks[] = {
        {"__Debug__ExitParams", {{"code", kInt, 2}}},
        {"__Debug__openParams", {{"name", text, 2}, {"mode", kInt, 2}, {"handle", kInt, 2}}},
        {"__Debug__closeParams", {{"handle", kInt, 2}, {"result", kInt, 2}}},
        {"__Debug__readParams", {{"handle", kInt, 2}, {"buffer", text, 2}, {"count", kUnsignedInt, 2}, {"done", kInt, 2}}},
        {"__Debug__writeParams", {{"handle", kInt, 2}, {"buffer", text, 2}, {"count", kUnsignedInt, 2}, {"done", kInt, 2}}},
        {"__Debug__lseekParams", {{"handle", kInt, 2}, {"offset", kLong, 4}, {"origin", kInt, 2}, {"result", kLong, 4}}},
    };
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
    w.At(1, 4);
    return w.Finish();
}

// Writes a file, seeks back to its start, reads it back and prints what it read; then opens a
// file that does not exist and closes a handle that is not open, printing what failed, and
// ends through __exit.
constexpr const char* kFileIo =
    "        NAME    fileio\n"
    "        PUBLIC  main\n"
    "        EXTERN  __open, __close, __read, __write, __lseek, __exit\n"
    "        RSEG    TINY_ID:CODE\n"
    "        DB      'out.txt',0\n"
    "        DB      'Hello, file!',0AH\n"
    "        DB      'no/such/folder/in.txt',0\n"
    "        DB      'open failed',0AH\n"
    "        DB      'close failed',0AH\n"
    "        RSEG    TINY_I:IDATA\n"
    "name:   DS      8\n"
    "text:   DS      13\n"
    "missing: DS     22\n"
    "nofile: DS      12\n"
    "noclose: DS     13\n"
    "        RSEG    TINY_Z:IDATA\n"
    "buffer: DS      16\n"
    "        RSEG    CODE\n"
    "main:   LD      R14,#HIGH(name)\n"
    "        LD      R15,#LOW(name)\n"
    "        LD      R12,#03H\n"  // read and write, created, emptied
    "        LD      R13,#02H\n"
    "        CALL    __open\n"
    "        LD      R4,R14\n"
    "        LD      R5,R15\n"
    "        LD      R12,#HIGH(text)\n"
    "        LD      R13,#LOW(text)\n"
    "        CLR     R10\n"
    "        LD      R11,#13\n"
    "        CALL    __write\n"
    "        LD      R14,R4\n"
    "        LD      R15,R5\n"
    "        CLR     R8\n"
    "        CLR     R9\n"
    "        CLR     R10\n"
    "        CLR     R11\n"
    "        CLR     R12\n"
    "        CLR     R13\n"
    "        CALL    __lseek\n"
    "        LD      R14,R4\n"
    "        LD      R15,R5\n"
    "        LD      R12,#HIGH(buffer)\n"
    "        LD      R13,#LOW(buffer)\n"
    "        CLR     R10\n"
    "        LD      R11,#16\n"
    "        CALL    __read\n"
    "        LD      R10,R14\n"
    "        LD      R11,R15\n"
    "        LD      R12,#HIGH(buffer)\n"
    "        LD      R13,#LOW(buffer)\n"
    "        CLR     R14\n"
    "        LD      R15,#1\n"
    "        CALL    __write\n"
    "        LD      R14,R4\n"
    "        LD      R15,R5\n"
    "        CALL    __close\n"
    "        LD      R14,#HIGH(missing)\n"
    "        LD      R15,#LOW(missing)\n"
    "        CLR     R12\n"
    "        CLR     R13\n"
    "        CALL    __open\n"
    "        AND     R14,R15\n"
    "        CP      R14,#0FFH\n"
    "        JR      NZ,closing\n"
    "        LD      R12,#HIGH(nofile)\n"
    "        LD      R13,#LOW(nofile)\n"
    "        LD      R11,#12\n"
    "        CALL    print\n"
    "closing: CLR    R14\n"
    "        LD      R15,#99\n"
    "        CALL    __close\n"
    "        AND     R14,R15\n"
    "        CP      R14,#0FFH\n"
    "        JR      NZ,done\n"
    "        LD      R12,#HIGH(noclose)\n"
    "        LD      R13,#LOW(noclose)\n"
    "        LD      R11,#13\n"
    "        CALL    print\n"
    "done:   CLR     R14\n"
    "        LD      R15,#5\n"
    "        JP      __exit\n"
    // R12:R13 a text of R11 bytes, to the standard output.
    "print:  CLR     R14\n"
    "        LD      R15,#1\n"
    "        CLR     R10\n"
    "        JP      __write\n"
    "        END\n";

// Writes to a handle that was never opened.
constexpr const char* kBadHandle =
    "        NAME    badhandle\n"
    "        PUBLIC  main\n"
    "        EXTERN  __write, __exit\n"
    "        RSEG    CODE\n"
    "main:   CLR     R14\n"
    "        LD      R15,#77\n"
    "        CLR     R12\n"
    "        CLR     R13\n"
    "        CLR     R10\n"
    "        LD      R11,#1\n"
    "        CALL    __write\n"
    "        CLR     R14\n"
    "        CLR     R15\n"
    "        JP      __exit\n"
    "        END\n";

class ProbixbatDebugBreak : public ::testing::Test {
protected:
    // Assembles `source` and links it with the declarations, the start-up code and the runtime
    // library.
    std::string Build(const std::string& name, const std::string& source) {
        box_.Write(name + ".msa", source);
        const Bytes declarations = DebugBreakDeclarations();
        box_.Write("dbgbreak.r18", std::string(declarations.begin(), declarations.end()));
        auto r = e2e::Run({.argv = {e2e::ToolPath("quilla"), name + ".msa", "-r"}, .dir = box_.Dir()});
        EXPECT_EQ(r.code, 0) << r.out;
        const std::string kit = e2e::DistDir() + "/sam8/";
        r = e2e::Run({.argv = {e2e::ToolPath("joinex"), name + ".r18", "dbgbreak.r18", "clsam8ss.r18", "-I" + kit + "lib/",
                               "-f", kit + "config/lnksam8.xcl", "-D_CSTACKN_SIZE=0", "-D_CSTACK2_SIZE=20",
                               "-D_CSTACK_SIZE=0", "-s", "__program_start", "-rt", "-o", name + ".d18", "-l", name + ".map"},
                      .dir = box_.Dir()});
        EXPECT_EQ(r.code, 0) << r.out;
        return box_.Path(name + ".d18");
    }

    // A program that does not stop where it should runs into the cycle limit.
    e2e::RunResult Debug(const std::string& debugFile, const std::vector<std::string>& options = {}) {
        const std::string bin = e2e::DistDir() + "/common/bin/";
        std::vector<std::string> argv = {bin + "probixbat", e2e::ToolPath("coredesc.so"), e2e::ToolPath("mimicdrv.so"),
                                         debugFile, "--plugin", bin + "mimicbatch.so", "--silent", "--cycles", "2000000"};
        argv.insert(argv.end(), options.begin(), options.end());
        for (const char* a : {"--backend", "--core", "sam8", "-d", "sim", "-p"}) argv.push_back(a);
        argv.push_back(e2e::DistDir() + "/sam8/config/iosam8.ddf");
        return e2e::Run({.argv = argv, .dir = box_.Dir(), .input = "/dev/null", .splitErr = true});
    }

    e2e::Folder box_{"probixbat-dbgbreak"};
};

TEST_F(ProbixbatDebugBreak, AProgramWritesAFileReadsItBackAndPrintsIt) {
    const auto r = Debug(Build("fileio", kFileIo));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Hello, file!\nopen failed\nclose failed\n") << r.err;
    EXPECT_EQ(box_.Read("out.txt"), "Hello, file!\n");
    EXPECT_EQ(r.err, "");
}

// The write fails on the host: the target stops in __DebugBreak and the run fails with the
// library's error, never reaching __exit or the cycle limit.
TEST_F(ProbixbatDebugBreak, AWriteToAHandleNeverOpenedStopsTheProgram) {
    const auto r = Debug(Build("badhandle", kBadHandle));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("Error: Invalid file handle 77\n", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find("limit"), std::string::npos) << r.err;
}

// A breakpoint's action is read where the target stopped: in __DebugBreak, whose module
// defines __DEBUG_LEVEL, the name stands for its text as written (2 + 3 * 2). The break ends
// the run.
TEST_F(ProbixbatDebugBreak, AnActionAtTheBreakReadsThePreprocessorMacrosOfItsModule) {
    const std::string program = Build("fileio", kFileIo);
    box_.Write("level.mac",
               "__var seen;\n"
               "execUserSetup() { seen = 0; __setCodeBreak(\"__DebugBreak\", 0, \"\", \"TRUE\", \"seen = __DEBUG_LEVEL * 2\"); }\n"
               "execUserExit() { __message \"seen \", seen; }\n");
    const auto r = Debug(program, {"--macro", "level.mac"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("seen 8\n"), std::string::npos) << r.err;
}

}  // namespace
