/*
 * Turns a matched statement into opcode and operand bytes, or into linker records where a value is
 * not yet known. Encode checks the statement against its form, then offers it to four groups of
 * form routines until one accepts it. Those routines write fixed fields directly and send
 * expressions through GenerateExpr or, for branch targets, GeneratePcExpr. Range errors are
 * reported to the host while a byte is still written, so the length stays right; broken internal
 * assumptions end in Fail. Finally the code counter is compared with the length the form promises.
 */
#include "assembler/Sam8Encoder.h"

#include <cstdlib>
#include <span>

#include "assembler/Sam8Table.h"

namespace quilla {
namespace {

struct Range {
    int code;
    int64_t lo, hi;
    int message;
};

// The bounds are inclusive, and the last number is the message for a value outside them.
// Immediates accept signed and unsigned spellings alike: for SC_IMM8 both -1 and 255 pass and give
// the byte 0xFF. Pairs and vectors stop at 254, the highest even byte.
constexpr Range kRanges[] = {
    {SC_REG8, 0, 255, 419},     {SC_ADDR16, 0, 65535, 420}, {SC_PAIR, 0, 254, 421},     {SC_DISP16, 0, 65535, 428},
    {SC_IMM8, -128, 255, 403},  {SC_DATA16, 0, 65535, 420}, {SC_IMM16, -32768, 65535, 430}, {SC_VECTOR, 0, 254, 423},
    {SC_INDEX8, 0, 255, 425},     {SC_LDE_DISP8, -128, 127, 426}, {SC_LDC_DISP8, -128, 127, 426},    {SC_BIT, 0, 7, 404},
    {SC_RP, -128, 255, 431},
};

// Each encoder's routine name and the operand count it takes.
struct EncoderInfo {
    const char* name;
    uint8_t operands;
};
// Encode indexes this table with the form's encoder number, so the rows must stay in the order of
// the ENC_ values. The name serves only internal error reports.
constexpr EncoderInfo kEncoders[ENC_COUNT] = {
    {"opc8_rd4rs4_B02", 2},       {"opc8_rs8_rd8_B02", 2},       {"opc8_rd8_imm8_B02", 2},
    {"opc8_rd4bs3c1_rs8_B02", 2}, {"opc8_rs4bd3c1_rd8_B02", 2},  {"opc8_rd4bd3c1_B02", 1},
    {"opc8_rs4bs3c1_pcr8_B02", 2}, {"opc8_pcr8_B02", 1},         {"opc8_addr16_B02", 1},
    {"opc8_rr8_B02", 1},          {"opc8_iaddr8_B02", 1},        {"opc8_B02", 0},
    {"opc8_r8_B02", 1},           {"opc8_rs4rd4_pcr8_B02", 3},   {"opc8_rs8_rrd8_B02", 2},
    {"opc8_imm8_rrd8_B02", 2},    {"rs4opc4_pcr8_B02", 2},       {"rd4opc4_B02", 1},
    {"cc4opc4_addr16_B02", 2},    {"cc4opc4_pcr8_B02", 2},       {"rd4opc4_imm8_B02", 2},
    {"rd4opc4_rs8_B02", 2},       {"rs4opc4_rd8_B02", 2},        {"opc8_r4r4_addr8_B02", 2},
    {"opc8_r4rr4_B02", 2},        {"opc8_r4rr4_disp8_B02", 2},   {"opc8_r4rr4_disp16_B02", 2},
    {"opc8_r4c4_addr16_B02", 2},  {"opc8_rrs8_rrd8_B02", 2},     {"opc8_rrs8_rd8_B02", 2},
    {"opc8_rrd8_imm16_B02", 2},   {"opc8_rd8_rs8_B02", 2},       {"opc8_i5c3_B02", 1},
};
// Indexed by an encoder's operand count, so an encoder taking more than three operands needs
// another entry.
constexpr const char* kExpectedOperands[] = {"Expected 0 operands", "Expected 1 operands", "Expected 2 operands",
                                             "Expected 3 operands"};

// Whether the expression refers to a symbol defined as an SFR: its value is then an address in
// the register file, of which the low 16 bits count.
bool RefersToSfr(const Expr* e) {
    if (e->sfr) return true;
    for (const Elem& el : e->elems)
        if (el.tag == E_LABEL && (el.label->attrs & A_SFR)) return true;
    return false;
}

const Range* RangeOf(int code) {
    for (const Range& r : kRanges)
        if (r.code == code) return &r;
    return nullptr;
}

// The fields the encoders share. An 8-bit register field holds a working register (r, @r) as
// 0xC0 | r or any register address; a register-pair field a working pair (rr, @rr) or an even
// address.
void RegisterField(Sam8Encoder& a, Stmt* s, const Operand& op) {
    // Working register 5 gives 0xC5; other kinds must carry an expression in e1.
    if (op.kind == EA_R || op.kind == EA_IR || op.kind == EA_RBIT) a.Writer().CodeByte(static_cast<uint8_t>(0xC0 | op.reg));
    else a.GenerateExpr(s, op.e1, SC_REG8);
}

void PairField(Sam8Encoder& a, Stmt* s, const Operand& op) {
    // Pair numbers start at 256, so a reg of 260 becomes 0xC4.
    if (op.kind == EA_RR || op.kind == EA_IRR) a.Writer().CodeByte(static_cast<uint8_t>(0xC0 | (op.reg - 256)));
    else a.GenerateExpr(s, op.e1, SC_PAIR);
}

// The low bit a mnemonic adds to a field its forms share with another mnemonic.
int LowBits(Sam8Encoder& a, const Mnemonic* m, const char* routine) {
    if (m->lowBits == kLsbUndefined) a.Fail(routine, "Undefined value of LSB");
    return m->lowBits & 0xFF;
}

// The forms of an opcode byte followed by register, pair and immediate fields.
bool EncodeRegisterForm(Sam8Encoder& a, Stmt* s, int encoder, uint8_t first) {
    AsmObjectWriter& w = a.Writer();
    const Operand* o = s->ops;
    switch (encoder) {
    case ENC_opc8: w.CodeByte(first); return true;
    case ENC_opc8_rd4rs4:
        w.CodeByte(first);
        w.CodeByte(static_cast<uint8_t>(((o[0].reg & 15) << 4) | (o[1].reg & 15)));
        return true;
    case ENC_opc8_rs8_rd8:
        w.CodeByte(first);
        // The source, the second operand, goes out before the destination. ENC_opc8_rd8_rs8 below
        // differs only in keeping the written order.
        RegisterField(a, s, o[1]);
        RegisterField(a, s, o[0]);
        return true;
    case ENC_opc8_rd8_rs8:
        w.CodeByte(first);
        RegisterField(a, s, o[0]);
        RegisterField(a, s, o[1]);
        return true;
    case ENC_opc8_rd8_imm8:
        w.CodeByte(first);
        RegisterField(a, s, o[0]);
        a.GenerateExpr(s, o[1].e1, SC_IMM8);
        return true;
    case ENC_opc8_r8:
        w.CodeByte(first);
        RegisterField(a, s, o[0]);
        return true;
    case ENC_opc8_rr8:
        w.CodeByte(first);
        PairField(a, s, o[0]);
        return true;
    case ENC_opc8_rs8_rrd8:
    case ENC_opc8_rrs8_rd8:
        w.CodeByte(first);
        RegisterField(a, s, o[1]);
        PairField(a, s, o[0]);
        return true;
    case ENC_opc8_rrs8_rrd8:
        w.CodeByte(first);
        PairField(a, s, o[1]);
        PairField(a, s, o[0]);
        return true;
    case ENC_opc8_imm8_rrd8:
        w.CodeByte(first);
        a.GenerateExpr(s, o[1].e1, SC_IMM8);
        PairField(a, s, o[0]);
        return true;
    case ENC_opc8_rrd8_imm16:
        w.CodeByte(first);
        PairField(a, s, o[0]);
        a.GenerateExpr(s, o[1].e1, SC_IMM16);
        return true;
    case ENC_opc8_addr16:
        w.CodeByte(first);
        a.GenerateExpr(s, o[0].e1, SC_ADDR16);
        return true;
    case ENC_opc8_iaddr8:
        w.CodeByte(first);
        a.GenerateExpr(s, o[0].e1, SC_VECTOR);
        return true;
    default: return false;
    }
}

// The forms with a bit number, a relative branch target or a register pointer.
bool EncodeBitAndBranchForm(Sam8Encoder& a, Stmt* s, int encoder, uint8_t first) {
    const Operand* o = s->ops;
    const Mnemonic* m = s->mnemonic;
    switch (encoder) {
    case ENC_opc8_rd4bs3c1_rs8:
        a.Writer().CodeByte(first);
        // The register takes the high nibble, and GenerateExpr puts the bit number into bits 1 to
        // 3. Register 3 with bit 5 gives 0x30 | 0x0A = 0x3A.
        a.GenerateExpr(s, o[1].e2, SC_BIT, (o[0].reg & 15) << 4);
        RegisterField(a, s, o[1]);
        return true;
    case ENC_opc8_rs4bd3c1_rd8:
        a.Writer().CodeByte(first);
        // Same layout as the case above, but with the low bit set, since here the bit belongs to
        // the destination: register 3 and bit 5 give 0x3B.
        a.GenerateExpr(s, o[0].e2, SC_BIT, ((o[1].reg & 15) << 4) | 1);
        RegisterField(a, s, o[0]);
        return true;
    case ENC_opc8_rd4bd3c1:
        a.Writer().CodeByte(first);
        a.GenerateExpr(s, o[0].e2, SC_BIT, ((o[0].reg & 15) << 4) | LowBits(a, m, "opc8_rd4bd3c1_B02"));
        return true;
    case ENC_opc8_rs4bs3c1_pcr8:
        a.Writer().CodeByte(first);
        // The branch target is written first in the statement but encoded last, so the bit comes
        // from the second operand.
        a.GenerateExpr(s, o[1].e2, SC_BIT, ((o[1].reg & 15) << 4) | LowBits(a, m, "opc8_rs4bs3c1_pcr8"));
        a.GeneratePcExpr(s, o[0].e1);
        return true;
    case ENC_opc8_pcr8:
        a.Writer().CodeByte(first);
        a.GeneratePcExpr(s, o[0].e1);
        return true;
    case ENC_opc8_rs4rd4_pcr8:
        a.Writer().CodeByte(first);
        // The second operand takes the high nibble and the first the low one; the third is the
        // branch target.
        a.Writer().CodeByte(static_cast<uint8_t>(((o[1].reg & 15) << 4) | (o[0].reg & 15)));
        a.GeneratePcExpr(s, o[2].e1);
        return true;
    case ENC_opc8_i5c3:
        a.Writer().CodeByte(first);
        a.GenerateExpr(s, o[0].e1, SC_RP, LowBits(a, m, "opc8_i5c3_B02"));
        return true;
    default: return false;
    }
}

// The one-byte forms whose low nibble is the opcode and whose high nibble a working register
// or a condition code.
bool EncodeNibbleForm(Sam8Encoder& a, Stmt* s, int encoder) {
    const Operand* o = s->ops;
    // The low nibble is fixed by each case, so the form's own opcode byte is not used here.
    // Register 5 with 0x0C gives 0x5C.
    auto opcode = [&](int high, uint8_t low) { a.Writer().CodeByte(static_cast<uint8_t>(((high & 15) << 4) | low)); };
    switch (encoder) {
    case ENC_rs4opc4_pcr8:
        opcode(o[0].reg, 0x0A);
        a.GeneratePcExpr(s, o[1].e1);
        return true;
    case ENC_rd4opc4: opcode(o[0].reg, 0x0E); return true;
    case ENC_cc4opc4_addr16:
        opcode(o[0].cc, 0x0D);
        a.GenerateExpr(s, o[1].e1, SC_ADDR16);
        return true;
    case ENC_cc4opc4_pcr8:
        opcode(o[0].cc, 0x0B);
        a.GeneratePcExpr(s, o[1].e1);
        return true;
    case ENC_rd4opc4_imm8:
        opcode(o[0].reg, 0x0C);
        a.GenerateExpr(s, o[1].e1, SC_IMM8);
        return true;
    case ENC_rd4opc4_rs8:
        opcode(o[0].reg, 0x08);
        RegisterField(a, s, o[1]);
        return true;
    case ENC_rs4opc4_rd8:
        opcode(o[1].reg, 0x09);
        a.GenerateExpr(s, o[0].e1, SC_REG8);
        return true;
    default: return false;
    }
}

// The indexed and external-memory forms (LD r,x(r), LDC, LDE and their displacements): the
// working register and the index register or pair may come in either order.
bool EncodeIndexedForm(Sam8Encoder& a, Stmt* s, int encoder, uint8_t first) {
    const Mnemonic* m = s->mnemonic;
    // The field layout is the same for both directions, so r and x are sorted out once here; the
    // direction itself has to come from the opcode or the low bit.
    const bool rFirst = s->ops[0].kind == EA_R;
    const Operand& r = rFirst ? s->ops[0] : s->ops[1];
    const Operand& x = rFirst ? s->ops[1] : s->ops[0];
    switch (encoder) {
    case ENC_opc8_r4r4_addr8:
        a.Writer().CodeByte(first);
        a.Writer().CodeByte(static_cast<uint8_t>(((r.reg & 15) << 4) | (x.reg & 15)));
        a.GenerateExpr(s, x.e1, SC_INDEX8);
        return true;
    case ENC_opc8_r4rr4:
    case ENC_opc8_r4rr4_disp8:
    case ENC_opc8_r4rr4_disp16:
        a.Writer().CodeByte(first);
        // Masking with 0x0E keeps bit 0 of the pair field free for the mnemonic's low bit.
        // Register 2, a pair reg of 260 and a low bit of 1 give 0x20 | 0x04 | 0x01 = 0x25.
        a.Writer().CodeByte(static_cast<uint8_t>(((r.reg & 15) << 4) | ((x.reg - 256) & 0x0E) | LowBits(a, m, "opc8_r4rr4_B02")));
        if (encoder == ENC_opc8_r4rr4_disp8) {
            if (m->dispType == 8192) a.GenerateExpr(s, x.e1, SC_LDC_DISP8);
            else if (m->dispType == 4096) a.GenerateExpr(s, x.e1, SC_LDE_DISP8);
            else a.Fail("opc8_r4rr4_disp8_B02", "Unexpected expression type");
        } else if (encoder == ENC_opc8_r4rr4_disp16) {
            // The first pair, number 256, is refused with a 16-bit displacement. Encoding still
            // goes on, so the statement keeps its length.
            if (x.reg == 256) a.Error(s, 429);
            a.GenerateExpr(s, x.e1, SC_DISP16);
        }
        return true;
    case ENC_opc8_r4c4_addr16:
        a.Writer().CodeByte(first);
        // There is no index register in this form, so the low nibble carries just the mnemonic's
        // low bits.
        a.Writer().CodeByte(static_cast<uint8_t>(((r.reg & 15) << 4) | LowBits(a, m, "opc8_r4c4_addr16_B02")));
        a.GenerateExpr(s, x.e1, SC_DATA16);
        return true;
    default: return false;
    }
}

}  // namespace

// Solves the expression, then takes one of three ways: an absolute value is checked and written
// now, an unsolved one becomes zero bytes, and anything else is left to the linker with the size
// code and shared bits. The bits argument matters for fields that share their byte, SC_BIT and
// SC_RP.
void Sam8Encoder::GenerateExpr(Stmt* s, Expr* e, int code, int bits) {
    const Range* range = RangeOf(code);
    if (!range) Fail("dump_solved_expr (b02)", "Illegal size", code);
    if (!e) Fail("generate_expr (B02)", "Null pointer to expression");
    solver_.Solve(e);
    if (e->type == X_TEMP) Fail("generate_expr (B02)", "Temporary solved expression");
    if (e->type != X_ABSOLUTE) {
        if (e->type == X_UNSOLVED) {
            // The placeholder must be as wide as the real operand, or the bytes after it would
            // shift: two bytes for the 16-bit codes, one for the rest.
            UnsolvedOperand(s, code == SC_ADDR16 || code == SC_IMM16 || code == SC_DISP16 || code == SC_DATA16 ? 2 : 1);
            return;
        }
        writer_.DumpExpression(e, s);
        // The mask has to act on the dumped value before PopUnsolved consumes it, as the absolute
        // path masks before its range check.
        if (RefersToSfr(e)) PushLow16();
        writer_.PopUnsolved(s, code, bits);
        return;
    }
    int64_t v = e->value;
    // Masking precedes the check so that only the register address is judged: 0x100D5 becomes 0xD5
    // and fits SC_REG8.
    if (RefersToSfr(e)) v &= 0xFFFF;
    // The even test applies only to a value in range, so one operand gets at most one message: a
    // pair address of 255 reports 421, while 193 reports 422.
    if (v < range->lo || v > range->hi) Error(s, range->message);
    else if ((code == SC_PAIR || code == SC_VECTOR) && (v & 1)) Error(s, code == SC_PAIR ? 422 : 424);
    uint32_t u = static_cast<uint32_t>(v);
    switch (code) {
    case SC_ADDR16:
    case SC_IMM16: writer_.CodeWord(static_cast<uint16_t>(u)); break;
    case SC_DISP16:
    case SC_DATA16:
        // Low byte first: 0x1234 is written as 0x34, 0x12.
        writer_.CodeByte(static_cast<uint8_t>(u));
        writer_.CodeByte(static_cast<uint8_t>(u >> 8));
        break;
    case SC_BIT: writer_.CodeByte(static_cast<uint8_t>(bits | ((u & 7) << 1))); break;
    case SC_RP:
        // The low three bits of the value are lost because the field shares them with the
        // mnemonic's bits. 0xC5 draws the warning and is written as 0xC0 plus those bits.
        if (u & 7) host_.EncoderWarning(s, 403);
        writer_.CodeByte(static_cast<uint8_t>((u & 0xF8) | static_cast<uint32_t>(bits)));
        break;
    default: writer_.CodeByte(static_cast<uint8_t>(u));
    }
}

// Writes the one-byte distance from the end of the instruction to the target. It is computed here
// when both ends are known relative to each other, otherwise by the linker. Callers must invoke it
// last, after the instruction's other bytes.
void Sam8Encoder::GeneratePcExpr(Stmt* s, Expr* e) {
    if (!e) Fail("generate_pc_expr (B02)", "Null pointer to expression");
    solver_.Solve(e);
    if (e->type == X_TEMP) Fail("dump_solved_pc_expr (b02)", "Temporary solved expression");
    // Distances count from the following instruction. At location 0x100 with 2 bytes, a target of
    // 0xF0 gives 0xF0 - 0x102 = -18, written as 0xEE.
    int64_t end = static_cast<int64_t>(s->loc) + s->bytes;
    // Emits a linker check that the target address is not negative: a copy of the address is
    // compared with 0, the result inverted and required to be 0, else message 405. With finalPop
    // the address itself is dropped too; without it, the address stays on the stack for the
    // subtraction that follows.
    auto check405 = [&](bool finalPop) {
        writer_.DumpExpression(e, s);
        if (RefersToSfr(e)) PushLow16();
        writer_.Emit(tavro::t_stack_error);
        writer_.PutCheckText(s, 405);
        writer_.Emit(tavro::t_copy);
        writer_.Emit(tavro::t_push_abs);
        writer_.Emit32(0);
        writer_.Emit(tavro::t_GE);
        writer_.Emit(tavro::t_not);
        writer_.Emit(tavro::t_check);
        writer_.Emit32(0);
        writer_.Emit32(0);
        writer_.Emit(tavro::t_delete_tos);
        writer_.Emit(tavro::t_stack_error);
        writer_.Emit(0);
        if (finalPop) writer_.Emit(tavro::t_delete_tos);
    };
    // Within one segment, target and instruction move together, so their distance is already fixed
    // before linking.
    bool sameSeg = e->type == X_RELOC && e->seg == s->seg;
    if (e->type == X_ABSOLUTE || sameSeg) {
        if (e->type == X_ABSOLUTE) {
            const Segment& own = host_.SegmentPart(s->seg);
            // An absolute target has no known distance from a relocatable segment without a set
            // address, so that is an error.
            if (own.reloc != 0 && !own.hasAddr) Error(s, 400);
            else if (e->value < 0) Error(s, 405);
        } else {
            // The distance is known, but the final address is not, so its sign is still left to
            // the linker.
            check405(true);
        }
        int64_t disp = static_cast<int64_t>(e->value) - end;
        if (disp < -128 || disp > 127) Error(s, 412);
        writer_.CodeByte(static_cast<uint8_t>(disp));
        return;
    }
    if (e->type == X_UNSOLVED) {
        UnsolvedOperand(s, 1);
        return;
    }
    check405(false);
    // The displacement is the instruction's last byte, so one past it is the same end point that
    // the local path uses.
    writer_.Emit(tavro::t_push_pcr);
    writer_.Emit32(1);
    writer_.Emit(tavro::t_minus);
    writer_.Emit(tavro::t_stack_error);
    writer_.PutCheckText(s, 412);
    writer_.Emit(tavro::t_check);
    writer_.Emit32(static_cast<uint32_t>(-128));
    writer_.Emit32(127);
    writer_.Emit(tavro::t_stack_error);
    writer_.Emit(0);
    // The checked distance may be negative, so it is cut to its low 8 bits before being stored as
    // a byte.
    writer_.Emit(tavro::t_push_abs);
    writer_.Emit32(255);
    writer_.Emit(tavro::t_and);
    writer_.Emit(tavro::t_pop_8);
    // This byte never passes through CodeByte, so it is counted by hand; Encode's length
    // comparison relies on it.
    writer_.CountCode(1);
}

void Sam8Encoder::PushLow16() {
    writer_.Emit(tavro::t_push_abs);
    writer_.Emit32(0xFFFF);
    writer_.Emit(tavro::t_and);
}

void Sam8Encoder::UnsolvedOperand(Stmt* s, int bytes) {
    // Only a statement already in error (encoded for the test option) may keep a value the
    // passes could not solve; anywhere else the object would get a wrong value silently.
    if (!s->error) Fail("A23:gen_asm_code", "Expr.not solved", s->line);
    // Zeros hold the operand's place so that the statement keeps its length.
    for (int i = 0; i < bytes; ++i) writer_.CodeByte(0);
}

int EncoderOperandCount(int encoder) {
    return encoder >= 0 && encoder < ENC_COUNT ? kEncoders[encoder].operands : -1;
}

// The statement must already have its form, operands, location and length. One without a form or
// mnemonic writes nothing.
void Sam8Encoder::Encode(Stmt* s) {
    const Form* f = s->form;
    const Mnemonic* m = s->mnemonic;
    if (!f || !m) return;
    if (f->encoder >= ENC_COUNT) Fail("gen_instruction_B00", "No B02 func to call!");
    const EncoderInfo& encoder = kEncoders[f->encoder];
    // The form routines index the operands without checking, so the count must be right before any
    // of them runs.
    if (s->nops != encoder.operands) Fail(encoder.name, kExpectedOperands[encoder.operands], s->nops, s->line);
    const std::span<const Form> forms = FormsOf(m->table);
    // The form has to be an element of this mnemonic's own table; a pointer into another table is
    // an internal error.
    if (f < forms.data() || f >= forms.data() + forms.size())
        Fail(encoder.name, "Unexpected instruction", m->index);
    const uint32_t start = writer_.CodeCounter();
    // Mnemonics can share a form and differ only in the bits that variant adds to the opcode.
    const uint8_t first = static_cast<uint8_t>(f->opcode | m->variant);
    if (!EncodeRegisterForm(*this, s, f->encoder, first) && !EncodeBitAndBranchForm(*this, s, f->encoder, first) &&
        !EncodeNibbleForm(*this, s, f->encoder) && !EncodeIndexedForm(*this, s, f->encoder, first))
        Fail("gen_instruction_B00", "No B02 func to call!");
    // Locations and branch distances rest on the form's length, so a different count would
    // misplace what follows. A statement in error is exempt.
    uint32_t n = writer_.CodeCounter() - start;
    if (n != f->bytes && !s->error) Fail("gen_instruction_B00", "Wrong bytecount", n, f->bytes);
}

[[noreturn]] void Sam8Encoder::Fail(const char* function, const char* diagnostic, long p0, long p1) {
    host_.ReportInternalError(function, diagnostic, p0, p1);
    std::abort();  // the host ends the run; this only tells the compiler so
}

}  // namespace quilla
