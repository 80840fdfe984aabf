#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "ToolUtil/tavroformat/TvChecksum.h"
#include "assembler/AsmObjectWriter.h"

// The object writer on its own: a module of statements made by hand, without the text front end,
// the assembly behind a fake host.

namespace quilla {
namespace {

class FakeHost : public AsmExprSolver::Host, public AsmObjectWriter::Host {
public:
    int SegmentReloc(int) const override { return 1; }
    const std::tm& AssemblyTime() const override { return time; }
    void ReportDateArgument() override {}
    void ReportDivisionByZero() override {}
    [[noreturn]] void ReportInternalError(const char* function, const char* diagnostic, long, long) override {
        throw std::runtime_error(std::string(function) + ": " + diagnostic);
    }
    void EncodeInstruction(Stmt* s) override {
        encoded.push_back(s);
        writer->CodeByte(0xFF);
    }
    void EnterStatement(Stmt* s) override { entered.push_back(s); }
    void StatementError(Stmt*, int number, const std::string&) override { errors.push_back(number); }
    void StatementWarning(Stmt*, int number, long) override { errors.push_back(-number); }
    void ModuleError(int number) override { errors.push_back(number); }

    std::tm time{};
    AsmObjectWriter* writer = nullptr;
    std::vector<Stmt*> encoded, entered;
    std::vector<int> errors;
};

// A relocatable module: an instruction the host encodes, data bytes known now and a word the
// linker computes from a label of the segment; the records come in statement order after the
// segment's declaration, and the checksum closes the module.
TEST(AsmObjectWriter, ModuleOfStatementsMadeWithoutSource) {
    FakeHost host;
    AsmExprSolver solver(host);
    AsmObjectWriter writer(host, solver);
    host.writer = &writer;
    std::vector<Segment> segments(3);
    segments[0].name = "__EXTERNS";
    segments[1].name = "ASEG";
    segments[2].name = "CODE";
    segments[2].reloc = 1;

    Label here;
    here.value = solver.NewExpr(2);
    Elem at;
    at.value = 2;
    at.reloc = 1;
    at.seg = 2;
    here.value->elems = {at};
    Stmt instr, data;
    instr.kind = S_INSTR;
    instr.seg = 2;
    instr.bytes = 1;
    data.kind = S_DATA;
    data.seg = 2;
    data.loc = 1;
    DataItem bytes;
    bytes.isString = true;
    bytes.str = "AB";
    DataItem word;
    word.size = 2;
    word.value = solver.NewExpr(2);
    Elem ref;
    ref.tag = E_LABEL;
    ref.label = &here;
    Elem two;
    two.value = 2;
    Elem times;
    times.tag = E_OP;
    times.op = OP_MUL;
    word.value->elems = {ref, two, times};
    data.data = {bytes, word};
    segments[2].stmts = {&instr, &data};

    AsmObjectModule module;
    module.name = "M";
    module.segments = &segments;
    const std::vector<uint8_t> m = writer.WriteModule(module, {});

    EXPECT_EQ(host.encoded, (std::vector<Stmt*>{&instr}));
    EXPECT_EQ(host.entered, (std::vector<Stmt*>{&instr, &data}));
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(writer.CodeBytes(), 5u);
    ASSERT_GT(m.size(), 10u);
    EXPECT_EQ(m[0], tavro::t_beg_pgm);
    EXPECT_EQ(m[m.size() - 3], tavro::t_end);
    EXPECT_EQ(writer.Checksum(), TvChecksum(0, m.data(), m.size() - 2));
    EXPECT_EQ(m[m.size() - 2], writer.Checksum() >> 8);
    EXPECT_EQ(m.back(), writer.Checksum() & 0xFF);
    const std::vector<uint8_t> records = {tavro::t_abs_8, 0xFF, tavro::t_abs_8, 'A', tavro::t_abs_8, 'B',
                                          tavro::t_push_rel, 0, 0, 0, 0, 0, 2, tavro::t_push_abs, 0, 0, 0, 2,
                                          tavro::t_mul, tavro::t_pop_16};
    EXPECT_NE(std::search(m.begin(), m.end(), records.begin(), records.end()), m.end());
}

// A data value still unsolved when the records are made would be a wrong object: the writer stops.
TEST(AsmObjectWriter, UnsolvedDataIsAnInternalError) {
    FakeHost host;
    AsmExprSolver solver(host);
    AsmObjectWriter writer(host, solver);
    std::vector<Segment> segments(2);
    Label undefined;
    undefined.value = solver.NewExpr(1);
    Stmt data;
    data.kind = S_DATA;
    DataItem item;
    item.value = solver.NewExpr(1);
    Elem ref;
    ref.tag = E_LABEL;
    ref.label = &undefined;
    item.value->elems = {ref};
    data.data = {item};
    segments[1].stmts = {&data};
    AsmObjectModule module;
    module.segments = &segments;
    EXPECT_THROW(writer.WriteModule(module, {}), std::runtime_error);
}

}  // namespace
}  // namespace quilla
