/*
 * Turns the statements of a module into the bytes of an object module, with small stack programs
 * wherever a value must wait for the linker. WriteModule is the main way in: it numbers the
 * symbols, writes the header, makes each statement's records, copies them out segment by segment
 * and closes with the end record and check value. LineRecords makes records for chosen statements
 * instead. The methods share the current module, the settings, the code counter and the buffer
 * out_ points to, so one writer serves one module at a time. Segment numbers in the object are
 * table indexes less two.
 */
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "assembler/AsmObjectWriter.h"

#include "assembler/AsmMessages.h"
#include "assembler/Sam8Table.h"
#include "ToolUtil/tavroformat/TvPut.h"
#include "ToolUtil/tavroformat/TvRecordWriter.h"

// The object generator: the records of a Tavro relocatable module built from the statements
// of the module, and the write loop with the module checksum.

namespace quilla {
namespace {

// A string with a count byte in front. The count goes up to 255, so longer text is cut: of 300
// characters the first 255 are stored.
void Short(std::vector<uint8_t>& o, const std::string& s) {
    size_t n = std::min<size_t>(s.size(), 255);
    o.push_back(static_cast<uint8_t>(n));
    o.insert(o.end(), s.begin(), s.begin() + static_cast<long>(n));
}

// The object element of an operator (and its operand bytes).
bool OperatorElement(std::vector<uint8_t>& o, int op, bool unary) {
    auto b = [&](uint8_t x) { o.push_back(x); };
    switch (op) {
    case OP_PLUS:
        // A unary plus changes nothing, so it counts as handled without an element. False is kept
        // for operators not listed here, and DumpElems ends the run on it.
        if (!unary) b(tavro::t_plus);
        return true;
    case OP_MINUS: b(unary ? tavro::t_neg : tavro::t_minus); return true;
    case OP_MUL: b(tavro::t_mul); return true;
    case OP_DIV: b(tavro::t_div); return true;
    case OP_MOD: b(tavro::t_mod); return true;
    case OP_SHR: b(tavro::t_SHR); return true;
    case OP_SHL: b(tavro::t_SHL); return true;
    case OP_LAND: b(tavro::t_LAND); return true;
    case OP_LOR: b(tavro::t_LOR); return true;
    case OP_LXOR: b(tavro::t_LXOR); return true;
    case OP_EQ:
    case OP_EQ_SIGN: b(tavro::t_EQ); return true;
    case OP_NE:
    case OP_NE_SIGN: b(tavro::t_NE); return true;
    case OP_GT: b(tavro::t_GT); return true;
    case OP_GE: b(tavro::t_GE); return true;
    case OP_LT: b(tavro::t_LT); return true;
    case OP_LE: b(tavro::t_LE); return true;
    case OP_UGT: b(tavro::t_UGT); return true;
    case OP_ULT: b(tavro::t_ULT); return true;
    case OP_BINAND: b(tavro::t_and); return true;
    case OP_BINOR: b(tavro::t_ior); return true;
    case OP_BINXOR: b(tavro::t_xor); return true;
    case OP_BINNOT: b(tavro::t_BNOT); return true;
    case OP_NOT: b(tavro::t_not); return true;
    case OP_LOW: b(tavro::t_get_byte), TvPut32(tavro::TvField::kGetByteLow, o); return true;
    case OP_HIGH:
    case OP_BYTE2: b(tavro::t_get_byte), TvPut32(tavro::TvField::kGetByteHigh, o); return true;
    case OP_BYTE3: b(tavro::t_get_byte), TvPut32(tavro::TvField::kGetByteThird, o); return true;
    case OP_LWRD: b(tavro::t_LWRD); return true;
    case OP_HWRD: b(tavro::t_HWRD); return true;
    case OP_DATE: b(tavro::t_DATE); return true;
    case OP_CHECK_RANGE: b(tavro::t_check2); return true;
    case OP_ERROR_TEXT: return true;
    default: return false;
    }
}

}  // namespace

void AsmObjectWriter::PutCheckText(Stmt* s, int message) {
    std::vector<uint8_t>& o = *out_;
    const char* text = FindMessage(kTargetErrorMessages, message);
    std::string_view src = s ? std::string_view(s->text) : std::string_view();
    while (!src.empty() && (src.back() == '\n' || src.back() == '\r')) src.remove_suffix(1);
    // Each text counts up to its first NUL, as it would in a C string.
    src = src.substr(0, src.find('\0'));
    char line[16];
    const char* lineEnd = std::to_chars(line, line + sizeof line, s ? s->line : 0).ptr;
    // The record holds at most 255 characters of the text: the rest is cut. The parts are
    // gathered here and go into the record in one piece.
    char buf[255];
    size_t length = 0;
    // Copies what still fits. With 250 characters gathered, a part of 20 adds 5 and the parts
    // after it add nothing, so length stays within 255 and fits the count byte below.
    auto put = [&](std::string_view part) {
        size_t n = std::min(part.size(), sizeof buf - length);
        std::memcpy(buf + length, part.data(), n);
        length += n;
    };
    put("\n ");
    put(text ? text : "");
    put("\n File: ");
    put(s && !s->file->empty() ? s->file->c_str() : "?");
    put(", Line: ");
    put(std::string_view(line, static_cast<size_t>(lineEnd - line)));
    put(" \n Source: ");
    put(src);
    o.push_back(static_cast<uint8_t>(length));
    o.insert(o.end(), reinterpret_cast<const uint8_t*>(buf), reinterpret_cast<const uint8_t*>(buf) + length);
}

// Writes a segment or external number in the form the settings choose. The fixed form has two
// bytes, so 65536 is the first number it cannot hold, and it is reported as an internal error
// rather than cut to 0.
void AsmObjectWriter::PutIndex(std::vector<uint8_t>& o, uint32_t v) const {
    if (settings_.variableLengthIndex) {
        TvPutULeb(v, o);
        return;
    }
    if (v > 0xFFFF) host_.ReportInternalError("AsmObjectWriter::PutIndex", "Object format limit exceeded", static_cast<long>(v), 0xFFFF);
    TvPut16(v, o);
}

// Writes the folded elements in their order, for the linker to work through with a stack: values
// are pushed, and operators take what was pushed before them. A label is replaced by what is known
// of it: an external reference, a solved value or its own complex expression.
void AsmObjectWriter::DumpElems(std::vector<uint8_t>& o, const Expr* e, Stmt* s, int depth) {
    // A label whose complex value leads back to itself would recurse without end; the limit turns
    // that into an internal error.
    if (depth > 100) Fail("A23:dump_complex_expression", "Not solved");
    for (size_t i = 0; i < e->folded.size(); ++i) {
        const Elem& el = e->folded[i];
        switch (el.tag) {
        case E_CONST:
            if (el.reloc) {
                o.push_back(tavro::t_push_rel);
                // Places 0 and 1 of the segment table have no declaration record, so object
                // numbers start at the third place: table index 5 is written as 3.
                PutIndex(o, static_cast<uint32_t>(el.seg - 2));
                TvPut32(static_cast<uint32_t>(el.value), o);
            } else {
                o.push_back(tavro::t_push_abs);
                TvPut32(static_cast<uint32_t>(el.value), o);
            }
            break;
        case E_OP:
            if (!OperatorElement(o, el.op, el.unary)) Fail("dump_operator in A23", "Not an Operator", el.op);
            break;
        case E_LABEL: {
            Label* l = el.label;
            if (l->attrs & A_EXTERN) {
                o.push_back(tavro::t_push_ext);
                PutIndex(o, static_cast<uint32_t>(l->extNumber < 0 ? 0 : l->extNumber));
                TvPut32(0, o);
                break;
            }
            int type = 0, seg = 0;
            int32_t v = 0;
            if (solver_.LabelValue(l, type, v, seg)) {
                if (type == X_RELOC) {
                    o.push_back(tavro::t_push_rel);
                    PutIndex(o, static_cast<uint32_t>(seg - 2));
                    TvPut32(static_cast<uint32_t>(v), o);
                } else {
                    o.push_back(tavro::t_push_abs);
                    TvPut32(static_cast<uint32_t>(v), o);
                }
            } else if (l->value && l->value->type == X_COMPLEX) {
                // The label's own elements go in its place. They leave one value on the linker's
                // stack, just as a single push would, so the operators that follow work unchanged.
                DumpElems(o, l->value, s, depth + 1);
            } else {
                Fail("A23:dump_complex_expression", "Not solved");
            }
            break;
        }
        case E_SFB:
        case E_SFE:
            if (el.seg < 0) Fail("dump_seg in a23", "Segment not set");
            o.push_back(el.tag == E_SFB ? tavro::t_push_sfb : tavro::t_push_sfe);
            PutIndex(o, static_cast<uint32_t>(el.seg - 2));
            TvPut32(0, o);
            o.push_back(tavro::t_plus);
            break;
        case E_EXTERN:
            o.push_back(tavro::t_push_ext);
            PutIndex(o, static_cast<uint32_t>(el.label && el.label->extNumber >= 0 ? el.label->extNumber : 0));
            TvPut32(0, o);
            break;
        default: Fail("A23:dump_complex_expression", "No tag");
        }
    }
}

// Leaves one value on the linker's stack; the caller must add the elements that check, pop or
// delete it. An unsolved expression ends the run, so the callers here sort that case out first.
void AsmObjectWriter::DumpExpression(const Expr* e, Stmt* s) {
    std::vector<uint8_t>& o = *out_;
    switch (e->type) {
    case X_ABSOLUTE:
        o.push_back(tavro::t_push_abs);
        TvPut32(static_cast<uint32_t>(e->value), o);
        break;
    case X_RELOC:
        o.push_back(tavro::t_push_rel);
        PutIndex(o, static_cast<uint32_t>(e->seg - 2));
        TvPut32(static_cast<uint32_t>(e->value), o);
        break;
    case X_COMPLEX: DumpElems(o, e, s, 0); break;
    case X_UNSOLVED: Fail("dump_expression_A23", "Expr not solved");
    default: Fail("dump_expression_A23", "Illegal case");
    }
}

// Finishes an operand whose value the linker has on its stack: a range check with its message, a
// mask to the width of the field, then the pop that stores it. `code` picks the form, and `bits`
// are fixed bits joined into the same byte for SC_BIT and SC_RP. The code counter moves by the
// number of bytes stored, as the place of later code depends on it.
void AsmObjectWriter::PopUnsolved(Stmt* s, int code, int bits) {
    std::vector<uint8_t>& o = *out_;
    auto b = [&](uint8_t x) { o.push_back(x); };
    // Sets the text for a failed check. Message 0 writes an empty one, which the checks below put
    // after themselves so that their text does not stay set for later ones.
    auto text = [&](int message) {
        b(tavro::t_stack_error);
        if (message) PutCheckText(s, message);
        else b(0);
    };
    auto range = [&](int32_t lo, int32_t hi) {
        b(tavro::t_check);
        TvPut32(static_cast<uint32_t>(lo), o);
        TvPut32(static_cast<uint32_t>(hi), o);
    };
    // The compiler checks its displacements and index offsets itself.
    const bool checked = !(settings_.compilerLines && (code == SC_DISP16 || code == SC_INDEX8 ||
                                                        code == SC_LDE_DISP8 || code == SC_LDC_DISP8));
    auto check = [&](int message, int32_t lo, int32_t hi) {
        if (!checked) return;
        text(message);
        range(lo, hi);
        text(0);
    };
    auto cst = [&](int32_t v) {
        b(tavro::t_push_abs);
        TvPut32(static_cast<uint32_t>(v), o);
    };
    switch (code) {
    case SC_REG8:
    case SC_IMM8:
    case SC_INDEX8:
        check(code == SC_REG8 ? 419 : code == SC_IMM8 ? 403 : 425, code == SC_IMM8 ? -128 : 0, 255);
        // The mask brings a negative value into the byte: -1 becomes 255. Of these three, SC_IMM8
        // is the one whose check lets negative values through, down to -128.
        cst(255), b(tavro::t_and), b(tavro::t_pop_8);
        codeCounter_ += 1;
        break;
    case SC_ADDR16:
    case SC_IMM16:
        text(code == SC_ADDR16 ? 420 : 430);
        // An immediate may be meant as signed or unsigned, so both readings pass: -1 and 65535
        // give the same 0xFFFF. An address must not be negative.
        range(code == SC_IMM16 ? -32768 : 0, 65535);
        text(0);
        cst(0xFFFF), b(tavro::t_and), b(tavro::t_pop_16);
        codeCounter_ += 2;
        break;
    case SC_DISP16:
    case SC_DATA16:
        check(code == SC_DISP16 ? 428 : 420, 0, 65535);
        // Stores the low byte first, then the high one: 0x1234 goes out as 0x34, 0x12. The copy
        // keeps the value for the second byte, and the mask to 16 bits before the division drops
        // the upper half, which a negative value would have filled with ones.
        b(tavro::t_copy), cst(255), b(tavro::t_and), b(tavro::t_pop_8), cst(0xFFFF), b(tavro::t_and), cst(256), b(tavro::t_div), cst(255), b(tavro::t_and), b(tavro::t_pop_8);
        codeCounter_ += 2;
        break;
    case SC_PAIR:
    case SC_VECTOR:
        text(code == SC_PAIR ? 421 : 423);
        range(0, 254);
        text(0);
        text(code == SC_PAIR ? 422 : 424);
        // Tests for an even number by halving and doubling a copy: 5 gives 2, then 4, which
        // differs from 5, so the comparison yields 1 and fails the range 0 to 0. Two copies are
        // needed, one to halve and one to compare with; the original stays below them for the pop.
        b(tavro::t_copy), b(tavro::t_copy), cst(2), b(tavro::t_div), b(tavro::t_lsl), TvPut32(1, o), b(tavro::t_NE);
        range(0, 0);
        b(tavro::t_delete_tos);
        text(0);
        cst(255), b(tavro::t_and), b(tavro::t_pop_8);
        codeCounter_ += 1;
        break;
    case SC_LDE_DISP8:
    case SC_LDC_DISP8:  // LDC's short displacement is signed, as LDE's: the processor reads it so
        check(426, -128, 127);
        cst(255), b(tavro::t_and), b(tavro::t_pop_8);
        codeCounter_ += 1;
        break;
    case SC_BIT:
        text(404);
        range(0, 7);
        text(0);
        // The bit number goes into bits 1 to 3 of the byte: 5 is shifted to 10, kept by the mask
        // 14 and joined with `bits`.
        b(tavro::t_lsl), TvPut32(1, o), cst(14), b(tavro::t_and), cst(bits), b(tavro::t_ior), b(tavro::t_pop_8);
        codeCounter_ += 1;
        break;
    case SC_RP:
        text(431);
        range(-128, 255);
        text(0);
        // Keeps the upper five bits of the value's low byte and joins `bits` to them: of 0xC5 the
        // part kept is 0xC0.
        cst(0xF8), b(tavro::t_and), cst(bits), b(tavro::t_ior), b(tavro::t_pop_8);
        codeCounter_ += 1;
        break;
    default: Fail("pop_unsolved_expr (b02)", "Illegal size", code);
    }
}

// Functions get their numbers on first use, in the order the records are made, and keep them in
// the label. For a label that is no function the error is reported and 0 returned, so the caller's
// record keeps its length.
int AsmObjectWriter::FunctionNumber(Stmt* s, Label* l) {
    if (!(l->attrs & A_FUNCTION)) {
        host_.StatementError(s, 88, l->name->text);
        return 0;
    }
    if (l->funcIndex < 0) l->funcIndex = functionCount_++;
    return l->funcIndex;
}

void AsmObjectWriter::FrameList(const std::vector<Stmt::Frame>& frames) {
    Emit(tavro::t_count);
    Emit32(static_cast<uint32_t>(frames.size()));
    for (const Stmt::Frame& f : frames) {
        Emit(tavro::t_sub_def_frame_size);
        Emit16(static_cast<uint32_t>(f.seg - 2));
        Emit32(static_cast<uint32_t>(f.size));
        Emit16(static_cast<uint32_t>(f.kind));
    }
}

// The symbol record (and its function records) of a declaration: publics, externals, and with
// -r the local labels declared for the debugger.
void AsmObjectWriter::SymbolRecords(Stmt* s) {
    Label* l = s->declared;
    if (!l) return;
    bool ext = l->attrs & A_EXTERN;
    // NumberSymbols gives no number to externals that nothing refers to, unless the settings ask
    // for them; those get no record.
    if (ext && l->extNumber < 0) return;
    if ((l->attrs & A_LOCAL) && !(l->attrs & A_LOCAL_DECLARED)) return;
    if (!ext && (l->attrs & A_UNDEFINED)) {
        if (!l->reportedUndefined && (l->attrs & A_PUBLIC)) host_.StatementError(s, 67, l->name->text);
        return;
    }
    int kind = 0, type = 0;
    uint32_t segOrExt = 0, value = 0;
    if (ext) {
        kind = tavro::TvSymbolKind::kExternal;
        segOrExt = static_cast<uint32_t>(l->extNumber);
    } else {
        solver_.Solve(l->value);
        bool pub = (l->attrs & A_PUBLIC) && !(l->attrs & A_LOCAL_DECLARED);
        if (l->value->type == X_ABSOLUTE) {
            value = static_cast<uint32_t>(l->value->value);
            if (pub) kind = (l->attrs & A_SFR) ? tavro::TvSymbolKind::kFixedAbsolute : tavro::TvSymbolKind::kPublicAbsolute;
            else kind = (l->attrs & A_EQU) ? tavro::TvSymbolKind::kFixedAbsolute : tavro::TvSymbolKind::kLocalAbsolute;
            if (l->attrs & A_SFR) type = (l->attrs & A_WORD) ? tavro::TvField::kTypeWordSfr : tavro::TvField::kTypeByteSfr;
            else if (!pub && (l->attrs & A_EQU)) type = tavro::TvField::kTypeFixedValue;
        } else if (l->value->type == X_RELOC) {
            value = static_cast<uint32_t>(l->value->value);
            segOrExt = static_cast<uint32_t>(l->value->seg - 2);
            if (pub) kind = (l->attrs & A_PUBWEAK) ? tavro::TvSymbolKind::kPublicWeak : tavro::TvSymbolKind::kPublicSegment;
            else kind = tavro::TvSymbolKind::kLocalSegment;
            if ((l->attrs & A_PUBWEAK) && !(*module_->segments)[static_cast<size_t>(l->value->seg)].hasAddr)
                host_.StatementError(s, 101, l->name->text);
        } else {
            host_.StatementError(s, 64, std::string());
            return;
        }
    }
    Emit(tavro::t_symbol_def2);
    // The length of the fields up to the function records: 1 + 2 + 4 + 4 + 2 + 2 + 1 bytes make
    // 16. It must change with any field added to them.
    Emit32(16);
    Emit(static_cast<uint8_t>(kind));
    Emit16(segOrExt);
    Emit32(value);
    // The place of the name among the records ModuleHeader writes from numberedSymbols_; both go
    // by the order NumberSymbols set.
    Emit32(static_cast<uint32_t>(l->nameNumber));
    Emit16(static_cast<uint32_t>(type));
    Emit16(0);
    Emit(0);
    if (l->attrs & A_FUNCTION) {
        Stmt* fn = l->funcStmt;
        if (ext) {
            Emit(tavro::t_sub_def_xfunc);
            Emit16(static_cast<uint32_t>(FunctionNumber(s, l)));
            Emit32(static_cast<uint32_t>(l->funcAttr));
            FrameList(fn ? fn->Extras().argFrames : std::vector<Stmt::Frame>());
            if (fn && !fn->Extras().locFrames.empty()) host_.StatementError(s, 102, std::string());
        } else {
            Emit(tavro::t_sub_def_func);
            Emit16(static_cast<uint32_t>(FunctionNumber(s, l)));
            Emit16(tavro::TvField::kNoFunction);
            Emit16(tavro::TvField::kNoFunction);
            Emit32(static_cast<uint32_t>(l->funcAttr));
            Emit(0);
            Emit(0);
            FrameList(fn ? fn->Extras().argFrames : std::vector<Stmt::Frame>());
            FrameList(fn ? fn->Extras().locFrames : std::vector<Stmt::Frame>());
        }
    }
}

// The debugger's records of an instruction's source position.
void AsmObjectWriter::SourcePosition(Stmt* s) {
    // The file is named when it changes. SegmentRecords sets lastSourceFile_ to -1, so the first
    // instruction of a module names its file.
    if (s->fileIndex != lastSourceFile_) {
        Emit(tavro::t_new_file);
        Emit16(static_cast<uint32_t>(s->fileIndex));
        lastSourceFile_ = s->fileIndex;
    }
    std::string_view text = s->text;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    Emit(tavro::t_src_stat);
    Emit16(static_cast<uint32_t>(s->line));
    Emit16(1);
    Emit16(static_cast<uint32_t>(s->line));
    Emit16(static_cast<uint32_t>(text.size()));
    Emit(tavro::TvField::kSrcStatEnd);
}

// DB, DW and the other data statements: known values as code, the others for the linker.
void AsmObjectWriter::DataRecords(Stmt* s) {
    for (const DataItem& d : s->data) {
        if (d.isString) {
            for (char c : d.str) CodeByte(static_cast<uint8_t>(c));
            continue;
        }
        if (d.count <= 0) Fail("gen_asm_code in A23", "Count = NULL");
        Expr* e = d.value;
        solver_.Solve(e);
        // A known value is written as plain code, once per count. The low bytes that the size asks
        // for are kept, so 0x12345 with size 1 gives 0x45.
        if (e->type == X_ABSOLUTE) {
            uint32_t v = static_cast<uint32_t>(e->value);
            for (int32_t k = 0; k < d.count; ++k) {
                switch (d.size) {
                case 1: CodeByte(static_cast<uint8_t>(v)); break;
                case 2: CodeWord(static_cast<uint16_t>(v)); break;
                case 3: CodeTriple(v); break;
                case 4: CodeLong(v); break;
                default: Fail("gen_asm_code in A23", "Illegal data size");
                }
            }
        } else if (e->type == X_UNSOLVED) {
            // An unsolved value is expected just in a statement that already has an error, and
            // such a statement gets here only with encodeErroneous set. No bytes are written for
            // it, but the counter moves so that later addresses hold.
            if (!s->error) Fail("A23:gen_asm_code", "Expr.not solved", s->line);
            codeCounter_ += static_cast<uint32_t>(d.size * d.count);
        } else {
            DumpExpression(e, s);
            static const uint8_t kTerm[] = {0, tavro::t_pop_8, tavro::t_pop_16, tavro::t_pop_24, tavro::t_pop_32};
            for (int32_t k = 0; k < d.count; ++k) {
                Emit(kTerm[d.size]);
                codeCounter_ += static_cast<uint32_t>(d.size);
            }
        }
    }
}

// Alignment padding: filled with the fill value when one is given, else skipped.
void AsmObjectWriter::FillRecords(Stmt* s, const Segment& seg) {
    // With a fill value the gap is written in fours and the rest by its size: 7 bytes make one
    // CodeLong and one CodeTriple. Otherwise the origin moves over the gap, and no bytes are
    // written for it.
    if (!s->data.empty() && s->bytes) {
        Expr* e = s->data[0].value;
        solver_.Solve(e);
        // The fill must be known now, since it is written as code. After the error a block of the
        // same size holds the place, so the addresses behind it do not shift.
        if (e->type != X_ABSOLUTE) {
            host_.StatementError(s, 53, std::string());
            Emit(tavro::t_abs_block);
            Emit(1);
            Emit32(0);
            Emit32(s->bytes);
            codeCounter_ += s->bytes;
            return;
        }
        uint32_t v = static_cast<uint32_t>(e->value);
        for (uint32_t k = 0; k < s->bytes / 4; ++k) CodeLong(v);
        switch (s->bytes % 4) {
        case 1: CodeByte(static_cast<uint8_t>(v)); break;
        case 2: CodeWord(static_cast<uint16_t>(v)); break;
        case 3: CodeTriple(v); break;
        default: break;
        }
    } else {
        Location(s, seg, s->loc + s->bytes);
        codeCounter_ += s->bytes;
    }
    // Padding worked out from offsets within the segment part holds after linking only if the part
    // itself is aligned as strictly. Segment 1 is left out because it is placed by absolute
    // addresses.
    if (!s->data.empty() && s->alignExp > seg.alignExp && s->seg != 1) host_.StatementWarning(s, 22, s->alignExp);
}

// LIMIT of a value only the linker knows: its range check with the statement's message.
void AsmObjectWriter::LimitRecords(Stmt* s) {
    if (!s->addr || s->addr->type == X_ABSOLUTE || s->addr->type == X_UNSOLVED) return;
    const StmtExtras& x = s->Extras();
    DumpExpression(s->addr, s);
    Emit(tavro::t_stack_error);
    Emit(static_cast<uint8_t>(std::min<size_t>(x.limitMsg.size(), 255)));
    for (size_t i = 0; i < x.limitMsg.size() && i < 255; ++i) Emit(static_cast<uint8_t>(x.limitMsg[i]));
    // The bounds are pushed upper first, then the check compares them with the value below. The
    // value is wanted for nothing else, so the last element deletes it and the stack ends as it
    // began.
    Emit(tavro::t_push_abs);
    Emit32(static_cast<uint32_t>(x.limitHi));
    Emit(tavro::t_push_abs);
    Emit32(static_cast<uint32_t>(x.limitLo));
    Emit(tavro::t_check2);
    Emit(tavro::t_stack_error);
    Emit(0);
    Emit(tavro::t_delete_tos);
}

void AsmObjectWriter::FunctionCalls(Stmt* s) {
    for (auto& [caller, callee] : s->Extras().calls) {
        Emit(tavro::t_src_call);
        Emit16(static_cast<uint32_t>(FunctionNumber(s, caller)));
        if (callee) {
            Emit16(static_cast<uint32_t>(FunctionNumber(s, callee)));
            Emit16(0);
        } else {
            Emit16(tavro::TvField::kNoFunction);
            Emit16(1);
        }
    }
    FrameList(s->Extras().locFrames);
    FrameList(s->Extras().argFrames);
}

// The place where the following bytes go, in the statement's segment part.
void AsmObjectWriter::Location(Stmt* s, const Segment& seg, uint32_t addr) {
    // Absolute parts and segments with an address of their own get an absolute origin, with 0 in
    // the segment field. For the others the origin names the segment, and `addr` counts from the
    // start of its part.
    if (seg.reloc == 0 || seg.hasAddr) {
        Emit(tavro::t_org_abs);
        Emit16(0);
    } else {
        Emit(tavro::t_org_rel1);
        Emit16(static_cast<uint32_t>(s->seg - 2));
    }
    Emit32(addr);
}

// Makes the records of these statements alone, starting at a given address, and leaves them in the
// statements. The module made here has just the segments that the records look up. It lives only
// for this call, so module_ must be reset before leaving. No symbols are numbered on this path.
void AsmObjectWriter::LineRecords(const std::vector<Stmt*>& stmts, const std::vector<Segment>& segments, uint32_t location,
                                  const Settings& settings) {
    AsmObjectModule module;
    module.segments = &segments;
    module_ = &module;
    settings_ = settings;
    codeCounter_ = location;
    for (Stmt* s : stmts) {
        host_.EnterStatement(s);
        GenStatement(s);
    }
    module_ = nullptr;
}

// The records are made in one buffer kept for the run and then copied to the statement at their
// size: most statements have a few bytes of records and many none, and a buffer of room for the
// usual records in every statement of a module held more memory than the statements.
void AsmObjectWriter::GenStatement(Stmt* s) {
    // One buffer serves every statement, so GenStatement must not be entered again from within
    // GenRecords: that would clear the records half made.
    scratch_.clear();
    out_ = &scratch_;
    GenRecords(s);
    s->rec.assign(scratch_.begin(), scratch_.end());
    out_ = &s->rec;
}

void AsmObjectWriter::GenRecords(Stmt* s) {
    uint32_t start = codeCounter_;
    bool producesOutput = s->kind == S_INSTR || s->kind == S_DATA || s->kind == S_SYNTAX || s->kind == S_FILL;
    // One error element takes the place of the whole statement, and the counter is set past its
    // full size, so later statements keep the addresses already given to them.
    if (s->error && producesOutput && !settings_.encodeErroneous) {
        Emit(tavro::t_error);
        codeCounter_ = start + s->bytes;
        return;
    }
    const Segment& seg = (*module_->segments)[static_cast<size_t>(s->seg)];
    switch (s->kind) {
    case S_ASEG:
        Emit(tavro::t_org_abs);
        Emit16(0);
        Emit32(s->loc);
        break;
    case S_INSTR:
        if (settings_.debugOutput) SourcePosition(s);
        host_.EncodeInstruction(s);
        break;
    case S_SYNTAX: Emit(tavro::t_error); break;
    case S_ORG: Location(s, seg, s->loc); break;
    case S_DECL: SymbolRecords(s); break;
    case S_FUNCALL: FunctionCalls(s); break;
    case S_DATA:
        if (s->fill) {
            Location(s, seg, s->loc + s->bytes);
            codeCounter_ += s->bytes;
        } else {
            DataRecords(s);
        }
        break;
    case S_FILL: FillRecords(s, seg); break;
    case S_REQUIRE:
        if (s->addr && s->addr->type != X_UNSOLVED) {
            DumpExpression(s->addr, s);
            Emit(tavro::t_delete_tos);
        }
        break;
    case S_LIMIT: LimitRecords(s); break;
    case S_BACKEND:
        if (s->Extras().backend) s->Extras().backend(s->seg - 2, s->loc);
        break;
    default: break;
    }
}

// The order of calls matters: the header writes the names that NumberSymbols collects, the symbol
// records use its numbers, and the check value is made last, when all records are there. Function
// numbers start again at 0 for the module.
std::vector<uint8_t> AsmObjectWriter::WriteModule(const AsmObjectModule& module, const Settings& settings) {
    module_ = &module;
    settings_ = settings;
    functionCount_ = 0;
    NumberSymbols();
    std::vector<uint8_t> m;
    ModuleHeader(m);
    SegmentRecords(m);
    ModuleEnd(m);
    checksum_ = TvPutCheckValue(0, m);
    module_ = nullptr;
    return m;
}

[[noreturn]] void AsmObjectWriter::Fail(const char* function, const char* diagnostic, long p0, long p1) {
    host_.ReportInternalError(function, diagnostic, p0, p1);
    std::abort();  // the host ends the run; this only tells the compiler so
}

// Numbers of externals and of the symbols that get records.
void AsmObjectWriter::NumberSymbols() {
    // Externals are numbered from the declarations in segment 0, in order and without gaps: with A
    // and C referred to and B not, A gets 0, C gets 1 and B stays below 0, unless the settings
    // include unreferenced ones.
    externCount_ = 0;
    numberedSymbols_.clear();
    for (Stmt* s : (*module_->segments)[0].stmts)
        if (s->kind == S_DECL && s->declared) {
            Label* l = s->declared;
            if ((l->attrs & A_EXTERN) && l->extNumber < 0 && (l->refs > 0 || settings_.includeUnrefExterns))
                l->extNumber = externCount_++;
        }
    for (auto& seg : *module_->segments)
        for (Stmt* s : seg.stmts)
            if (s->kind == S_DECL && s->declared && s->declared->nameNumber < 0) {
                Label* l = s->declared;
                if ((l->attrs & A_EXTERN) && l->extNumber < 0) continue;
                l->nameNumber = static_cast<int>(numberedSymbols_.size());
                numberedSymbols_.push_back(l);
            }
}

// The module begin record and the records before the first segment: version, target, run-time
// model, debug sources and text macros, symbol names and the SFR types.
void AsmObjectWriter::ModuleHeader(std::vector<uint8_t>& m) {
    const AsmObjectModule& mod = *module_;
    m.push_back(mod.program ? tavro::t_beg_pgm : tavro::t_beg_lib);
    m.push_back(tavro::TvField::kModuleFormat);
    m.push_back(2);
    m.push_back(static_cast<uint8_t>(mod.processor & tavro::TvField::kProcessorMask));
    m.push_back(static_cast<uint8_t>(mod.date.tm_mday));
    // tm_mon counts from 0 and is made 1 to 12; tm_year counts from 1900 and is written so, 2024
    // as 124.
    m.push_back(static_cast<uint8_t>(mod.date.tm_mon + 1));
    m.push_back(static_cast<uint8_t>(mod.date.tm_year));
    Short(m, mod.name);
    m.insert(m.end(), {tavro::t_version, 9, 1, 0, 0});
    m.push_back(tavro::t_aux);
    TvPut16(tavro::TvField::kFormatLevel, m);
    m.push_back(tavro::t_aux_1);
    TvPut16(static_cast<uint32_t>(mod.targetId), m);
    Short(m, "Norvik Samsung SAM8 Assembler V2.30A/W32");
    for (auto& [k, v] : mod.runtimeModel) {
        std::vector<uint8_t> body;
        TvPutString32(k, body);
        TvPutString32(v, body);
        TvPutRecord32(tavro::t_key_value, body, m);
    }
    if (settings_.debugOutput) {
        m.push_back(tavro::t_debug);
        m.push_back(0);
        for (const AsmObjectModule::SourceFile& f : mod.sourceFiles) {
            m.push_back(tavro::t_file_ref);
            TvPut16(static_cast<uint32_t>(f.index), m);
            TvPutString16(f.name, m);
            for (int d : f.date) m.push_back(static_cast<uint8_t>(d));
        }
        for (const auto& [key, body] : mod.textMacros) {
            m.push_back(tavro::t_macro);
            Short(m, key);
            TvPutString16(body, m);
        }
    }
    bool userSegments = module_->segments->size() > 2;
    if (!numberedSymbols_.empty() || userSegments) {
        // The names go out in numbering order, since the symbol records refer to them by position.
        for (Label* l : numberedSymbols_) {
            std::vector<uint8_t> body{tavro::Scoped_NAME};
            TvPutString32(l->name->text, body);
            TvPut32(tavro::TvField::kNoName, body);
            TvPutRecord32(tavro::t_scoped_name, body, m);
        }
        const int kTypes[3][2] = {{tavro::TvField::kTypeByteSfr, 1}, {tavro::TvField::kTypeWordSfr, 3}, {tavro::TvField::kTypeLongSfr, 7}};
        for (auto& t : kTypes) {
            m.push_back(tavro::t_type);
            TvPut16(static_cast<uint32_t>(t[0]), m);
            m.push_back(tavro::Sub_tag_ATTRIBUTE1);
            TvPut32(tavro::TvField::kAttributeFlags, m);
            TvPut16(static_cast<uint32_t>(t[1]), m);
        }
    }
}

// The records of every statement, segment by segment after each segment's declaration.
void AsmObjectWriter::SegmentRecords(std::vector<uint8_t>& m) {
    // The records of all statements are made first: a statement made by the back end may add
    // bytes after an earlier statement while its own record is made.
    codeCounter_ = 0;
    lastSourceFile_ = -1;
    for (const Segment& seg : *module_->segments)
        for (Stmt* s : seg.stmts) {
            host_.EnterStatement(s);
            GenStatement(s);
        }
    // An estimate that lets the module grow in one allocation: room for the module end, and for
    // each segment its declaration and name. A figure too low would cost a reallocation and
    // nothing more.
    size_t recordBytes = m.size() + 64;
    for (const Segment& seg : *module_->segments) {
        recordBytes += 32 + seg.name.size();
        for (const Stmt* s : seg.stmts) recordBytes += s->rec.size() + s->Extras().after.size();
    }
    m.reserve(recordBytes);
    for (size_t i = 0; i < module_->segments->size(); ++i) {
        const Segment& seg = (*module_->segments)[i];
        if (i == 1) {
            // The absolute segment has no declaration, just an origin. With no bytes and no origin
            // statement in it, it is left out whole.
            bool code = false;
            for (Stmt* s : seg.stmts)
                if (s->bytes || s->kind == S_ASEG || s->kind == S_ORG) code = true;
            if (!code) continue;
            m.push_back(tavro::t_org_abs);
            TvPut16(0, m);
            TvPut32(seg.hasAddr ? seg.addr : 0, m);
        } else if (i >= 2) {
            uint8_t relocBits = static_cast<uint8_t>(seg.noroot ? 2 : seg.reloc);
            uint8_t typeByte =
                static_cast<uint8_t>((seg.type & tavro::TvField::kSegTypeMask) | (relocBits << tavro::TvField::kSegRelocShift));
            // A segment with an address carries it in its declaration instead of the alignment and
            // flags, and its origin is absolute. The others start at 0 of their own part.
            if (seg.hasAddr) {
                m.push_back(tavro::t_seg_abs);
                TvPut16(static_cast<uint32_t>(i - 2), m);
                m.push_back(typeByte);
                TvPut32(seg.addr, m);
            } else {
                uint8_t flags = static_cast<uint8_t>(
                    (seg.alignExp & tavro::TvField::kSegAlignMask) | (seg.noroot ? tavro::TvField::kSegNoRoot : 0) |
                    (seg.reorder ? tavro::TvField::kSegReorder : 0) | (seg.sort ? tavro::TvField::kSegSort : 0));
                m.push_back(tavro::t_seg);
                m.push_back(flags);
                TvPut16(static_cast<uint32_t>(i - 2), m);
                m.push_back(typeByte);
            }
            Short(m, seg.name);
            if (seg.hasAddr) {
                m.push_back(tavro::t_org_abs);
                TvPut16(0, m);
                TvPut32(seg.addr, m);
            } else {
                m.push_back(tavro::t_org_rel1);
                TvPut16(static_cast<uint32_t>(i - 2), m);
                TvPut32(0, m);
            }
        }
        for (Stmt* s : seg.stmts) {
            m.insert(m.end(), s->rec.begin(), s->rec.end());
            if (!s->Extras().after.empty()) m.insert(m.end(), s->Extras().after.begin(), s->Extras().after.end());  // seldom any
        }
    }
}

// The module end record with the start address.
void AsmObjectWriter::ModuleEnd(std::vector<uint8_t>& m) {
    // A module without an entry gets the plain end record. So does one whose entry is neither
    // relocatable nor absolute once solved, after the error, so that the module is still closed.
    Expr* entryExpr = module_->entry;
    if (entryExpr) {
        solver_.Solve(entryExpr);
        if (entryExpr->type == X_RELOC) {
            m.push_back(tavro::t_end_rel1);
            TvPut16(static_cast<uint32_t>(entryExpr->seg - 2), m);
            TvPut32(static_cast<uint32_t>(entryExpr->value), m);
        } else if (entryExpr->type == X_ABSOLUTE) {
            m.push_back(tavro::t_end_abs);
            TvPut16(0, m);
            TvPut32(static_cast<uint32_t>(entryExpr->value), m);
        } else {
            host_.ModuleError(64);
            m.push_back(tavro::t_end);
        }
    } else {
        m.push_back(tavro::t_end);
    }
}

}  // namespace quilla
