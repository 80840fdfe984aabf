#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "assembler/Sam8Encoder.h"
#include "assembler/Sam8Table.h"

// The encoder on its own, as a code generator would use it: statements made by hand (mnemonic,
// form, operands) encoded into a record, with no source text and no assembler engine.

namespace quilla {
namespace {

class FakeHost : public AsmExprSolver::Host, public AsmObjectWriter::Host, public Sam8Encoder::Host {
public:
    FakeHost() { segments.resize(3); }
    int SegmentReloc(int seg) const override { return segments[static_cast<size_t>(seg)].reloc; }
    const std::tm& AssemblyTime() const override { return time; }
    void ReportDateArgument() override {}
    void ReportDivisionByZero() override {}
    [[noreturn]] void ReportInternalError(const char* function, const char* diagnostic, long, long) override {
        throw std::runtime_error(std::string(function) + ": " + diagnostic);
    }
    void EncodeInstruction(Stmt*) override {}
    void EnterStatement(Stmt*) override {}
    void StatementError(Stmt*, int number, const std::string&) override { errors.push_back(number); }
    void StatementWarning(Stmt*, int number, long) override { errors.push_back(-number); }
    void ModuleError(int number) override { errors.push_back(number); }
    const Segment& SegmentPart(int seg) const override { return segments[static_cast<size_t>(seg)]; }
    void EncoderWarning(Stmt*, int number) override { errors.push_back(-number); }

    std::tm time{};
    std::vector<Segment> segments;
    std::vector<int> errors;
};

const Mnemonic* MnemonicNamed(const char* name) {
    for (const Mnemonic& m : Mnemonics())
        if (std::strcmp(m.name, name) == 0) return &m;
    return nullptr;
}

const Form* FormWithEncoder(const Mnemonic* m, int encoder) {
    for (const Form& f : FormsOf(m->table))
        if (f.encoder == encoder) return &f;
    return nullptr;
}

struct Fixture {
    FakeHost host;
    AsmExprSolver solver{host};
    AsmObjectWriter writer{host, solver};
    Sam8Encoder encoder{host, solver, writer};

    // Encodes a statement of the mnemonic in the form with the encoder, and returns its record.
    std::vector<uint8_t> Encode(const char* name, int encoderNumber, std::vector<Operand> ops, uint32_t loc = 0,
                                int seg = 1) {
        const Mnemonic* m = MnemonicNamed(name);
        EXPECT_NE(m, nullptr) << name;
        const Form* f = m ? FormWithEncoder(m, encoderNumber) : nullptr;
        EXPECT_NE(f, nullptr) << name;
        if (!f) return {};
        Stmt s;
        s.kind = S_INSTR;
        s.mnemonic = m;
        s.form = f;
        s.nops = static_cast<int>(ops.size());
        for (size_t i = 0; i < ops.size(); ++i) s.ops[i] = ops[i];
        s.seg = seg;
        s.loc = loc;
        s.bytes = f->bytes;
        std::vector<uint8_t> record;
        writer.BeginRecord(&record);
        encoder.Encode(&s);
        return record;
    }
    Operand Reg(int r) {
        Operand o;
        o.kind = EA_R;
        o.reg = r;
        return o;
    }
    Operand Value(Expr* e, int kind) {
        Operand o;
        o.kind = kind;
        o.e1 = e;
        return o;
    }
    Operand Condition(int cc) {
        Operand o;
        o.kind = EA_CC;
        o.cc = cc;
        return o;
    }
};

using Bytes = std::vector<uint8_t>;

// Known values become code bytes: LD r,#value (the register in the high nibble of the opcode
// byte), JR with a target 14 bytes past its end, a value out of range reported and still placed.
TEST(Sam8Encoder, KnownOperandsBecomeCode) {
    Fixture t;
    EXPECT_EQ(t.Encode("LD", ENC_rd4opc4_imm8, {t.Reg(3), t.Value(t.solver.Constant(0x12), EA_IMM)}),
              (Bytes{tavro::t_abs_8, 0x3C, tavro::t_abs_8, 0x12}));
    EXPECT_EQ(t.Encode("JR", ENC_cc4opc4_pcr8, {t.Condition(8), t.Value(t.solver.Constant(0x20), EA_REG)}, 0x10),
              (Bytes{tavro::t_abs_8, 0x8B, tavro::t_abs_8, 0x0E}));
    EXPECT_TRUE(t.host.errors.empty());
    EXPECT_EQ(t.Encode("LD", ENC_rd4opc4_imm8, {t.Reg(0), t.Value(t.solver.Constant(300), EA_IMM)}),
              (Bytes{tavro::t_abs_8, 0x0C, tavro::t_abs_8, 0x2C}));
    EXPECT_EQ(t.host.errors, (std::vector<int>{403}));
    EXPECT_EQ(t.writer.CodeCounter(), 6u);
}

// A value only the linker knows goes out as its expression with the range check and the store.
TEST(Sam8Encoder, RelocatableOperandIsTheLinkersToPlace) {
    Fixture t;
    t.host.segments[2].reloc = 1;
    Expr* e = t.solver.NewExpr(2);
    Elem at;
    at.value = 4;
    at.reloc = 1;
    at.seg = 2;
    e->elems = {at};
    const Bytes record = t.Encode("LD", ENC_rd4opc4_imm8, {t.Reg(1), t.Value(e, EA_IMM)});
    ASSERT_GT(record.size(), 10u);
    EXPECT_EQ(Bytes(record.begin(), record.begin() + 9), (Bytes{tavro::t_abs_8, 0x1C, tavro::t_push_rel, 0, 0, 0, 0, 0, 4}));
    EXPECT_EQ(record.back(), tavro::t_pop_8);
    EXPECT_EQ(t.writer.CodeCounter(), 2u);
    EXPECT_TRUE(t.host.errors.empty());
}

}  // namespace
}  // namespace quilla
