/*
 * Fits the SAM8 instruction set into the assembler engine. TargetSetup registers the vocabulary;
 * after that InstructionStatement reads an instruction's operands and has FindForm choose its
 * encoding. A form with an open index stays unsized until SizeStatement fixes the operand's kind
 * and searches once more. Both searches pass through VerifySfrUsage, with pass 1 while reading and
 * pass 2 while sizing, and the statement record carries the form, length and error state between
 * the steps.
 */
#include <cctype>

#include "assembler/AsmEngine.h"

// The SAM8 target part: registration of the target vocabulary, the search for the form of an
// instruction, the sizing of indexed operands and the checks of special-function registers.

namespace quilla {
namespace {

// One spelling of an operator; several spellings can share a code, as NOT and ! do, and cls is one
// bit common to a group, such as 4 for the multiplying and shifting ones.
struct OperatorWord {
    const char* name;
    int cls;
    int code;
};

// Registered in this order ("-" before "+").
constexpr OperatorWord kOperators[] = {
    {"(", 1, T_LPAR},      {")", 1, T_RPAR},     {"NOT", 1, OP_NOT},    {"!", 1, OP_NOT},      {"BINNOT", 1, OP_BINNOT},
    {"~", 1, OP_BINNOT},     {"LOW", 1, OP_LOW},   {"HIGH", 1, OP_HIGH},   {"BYTE2", 1, OP_BYTE2}, {"BYTE3", 1, OP_BYTE3},
    {"LWRD", 1, OP_LWRD},   {"HWRD", 1, OP_HWRD},  {"DATE", 1, OP_DATE},   {"SFB", 1, OP_SFB},    {"SFE", 1, OP_SFE},
    {"SIZEOF", 1, OP_SIZEOF}, {"*", 4, OP_MUL},     {"/", 4, OP_DIV},      {"MOD", 4, OP_MOD},    {"%", 4, OP_MOD},
    {"SHR", 4, OP_SHR},    {">>", 4, OP_SHR},    {"SHL", 4, OP_SHL},    {"<<", 4, OP_SHL},     {"-", 8, OP_MINUS},
    {"+", 8, OP_PLUS},       {"AND", 16, OP_LAND}, {"&&", 16, OP_LAND},   {"BINAND", 16, OP_BINAND}, {"&", 16, OP_BINAND},
    {"OR", 32, OP_LOR},   {"||", 32, OP_LOR},  {"BINOR", 32, OP_BINOR}, {"|", 32, OP_BINOR},   {"XOR", 32, OP_LXOR},
    {"BINXOR", 32, OP_BINXOR}, {"^", 32, OP_BINXOR}, {"EQ", 64, OP_EQ},   {"==", 64, OP_EQ},   {"=", 64, OP_EQ_SIGN},
    {"NE", 64, OP_NE},   {"!=", 64, OP_NE},  {"<>", 64, OP_NE_SIGN},    {"GT", 64, OP_GT},   {">", 64, OP_GT},
    {"LT", 64, OP_LT},   {"<", 64, OP_LT},   {"UGT", 64, OP_UGT},  {"ULT", 64, OP_ULT},  {"GE", 64, OP_GE},
    {">=", 64, OP_GE},   {"LE", 64, OP_LE},  {"<=", 64, OP_LE},
};

struct DelimiterWord {
    const char* name;
    int code;
};
// Some of these, such as = and the parentheses, are operators as well and are registered once
// under each kind.
constexpr DelimiterWord kDelimiters[] = {
    {"=", 21}, {"<>", 19}, {".", 24}, {",", 25}, {"(", 26}, {")", 27},
    {"\xFF", 57}, {" ", 58}, {"\n", 59}, {";", 23}, {":", 22},
};

struct SegTypeWord {
    const char* name;
    int value;
};
// Synonyms share a number, as DATA and ZPAGE do. The values from 4096 are segment options,
// consecutive numbers clear of the type range and not bit masks.
constexpr SegTypeWord kSegmentTypes[] = {
    {"UNTYPED", 0},   {"CODE", 1},        {"DATA", 2},       {"ZPAGE", 2},      {"XDATA", 3},
    {"NPAGE", 3},     {"IDATA", 4},       {"BIT", 5},        {"REGISTER", 6},   {"CONST", 7},
    {"FAR", 8},       {"FARDATA", 8},     {"HUGE", 9},       {"HUGEDATA", 9},   {"FARCONST", 10},
    {"HUGECONST", 11}, {"NEAR", 12},      {"NEARDATA", 12},  {"NEARCONST", 13}, {"FARCODE", 14},
    {"HUGECODE", 15}, {"NEARCODE", 16},   {"REORDER", 4096}, {"ROOT", 4097},    {"NOROOT", 4098},
    {"SORT", 4099},
};

}  // namespace

// Packs the processor option and the pointer setting into one number: option 2 with normal
// pointers gives (2 + 128) * 16 + 1 = 2081.
int AsmEngine::TargetId() const { return (options_.procOption + 128) * 16 + (options_.normalPointers ? 1 : 0); }

// Fills the symbol table for the chosen processor. Options 0 to 2 mean the full instruction set, 3
// and 4 the reduced one.
void AsmEngine::TargetSetup() {
    if (options_.procOption < 0 || options_.procOption > 4) InternalError("init_proc_options (B00)", "Illegal processor option");
    int mask = options_.procOption <= 2 ? SET_FULL : 4;
    // A negative setting means that none was chosen; case sensitivity is then the default, settled
    // before the first name is registered.
    if (symbols_.CaseSensitive() < 0) symbols_.SetCaseSensitive(1);
    for (const OperatorWord& o : kOperators) {
        Entry* e = Register(o.name, K_OPERATOR);
        e->value = o.code;
        e->cls = o.cls;
        // Operators are registered here only, so a one-character delimiter's operator is known now.
        const unsigned char c = static_cast<unsigned char>(o.name[0]);
        // OperatorOf reads one-character symbols straight from this array. The first spelling
        // registered keeps the slot, and letters and digits are left out because they are looked
        // up as names.
        if (o.name[0] && !o.name[1] && !std::isalnum(c) && !charOperators_[c].code)
            charOperators_[c] = OperatorInfo{static_cast<int>(o.code), o.cls};
    }
    for (const DelimiterWord& d : kDelimiters) Register(d.name, K_DELIMITER)->value = d.code;
    for (const Mnemonic& m : Mnemonics()) {
        // Under the reduced set these names are not registered as mnemonics at all.
        if (m.fullOnly && mask != SET_FULL) continue;
        Entry* e = Register(m.name, K_MNEMONIC);
        // The entry points into the static table, so nothing has to be freed.
        e->mnemonic = &m;
        e->cls = m.index;
    }
    for (int r = 0; r < 16; ++r) Register("R" + std::to_string(r), K_REGISTER)->value = r;
    // Pairs start at even registers only. The added 256 lets the operand parser tell them from
    // single registers: RR6 has the value 262, R6 the value 6.
    for (int r = 0; r < 16; r += 2) Register("RR" + std::to_string(r), K_REGISTER)->value = 256 + r;
    const std::pair<const char*, uint32_t> sfrAttrs[] = {
        {"READ", A_READ}, {"WRITE", A_WRITE}, {"BYTE", A_BYTE}, {"WORD", A_WORD}};
    for (auto& [name, bits] : sfrAttrs) {
        Register(name, K_SFRATTR)->value = bits;
        // Collects the mask of all access and size attributes.
        sfrAttrUnion |= bits;
    }
    RegisterDirectives();
    registerPrefixes = {"", "R", "r"};  // newest first
    Register(";", K_COMMENT)->value = ';';
    for (const SegTypeWord& s : kSegmentTypes) Register(s.name, K_SEGTYPE)->value = s.value;
    Register("defined", K_DEFINED);
    Label* tid = UserSymbol("TID", true, false);
    tid->attrs = A_TARGET | A_EQU | A_FIXED;
    tid->value = exprs_.Constant(TargetId() + lineSettings_.tidAddition);
    // Moves the labels made so far, TID among them, to the lasting list, so that the module list
    // starts empty.
    lastingLabels.insert(lastingLabels.end(), moduleLabels.begin(), moduleLabels.end());
    moduleLabels.clear();
    DefineName("__QUILLA__", "1");
    for (const TargetWord& w : ConditionWords()) Register(w.name, w.kind)->value = w.value;
}

// Stores the matching form and its length in the statement, then checks special-function
// registers, which needs s->form already set. Without a match it returns null and leaves the
// statement's form and length as they were.
const Form* AsmEngine::FindForm(const Mnemonic* m, Stmt* s, int pass) {
    const Form* f = forms_.Find(m, *s, options_.procOption <= 2);
    if (!f) return nullptr;
    s->form = f;
    s->bytes = f->bytes;
    VerifySfrUsage(s, pass);
    return f;
}

// Starts at the mnemonic and takes the rest of the line, whether or not the operands can be read.
void AsmEngine::InstructionStatement(const Mnemonic* m) {
    Stmt* s = curStmt;
    SetKind(s, S_INSTR);
    s->mnemonic = m;
    Next();
    s->colOperand = Tok().col;
    if (!ParseOperands(s)) {
        s->error = true;
        SkipLine();
        return;
    }
    const Form* f = FindForm(m, s, 1);
    if (!f) {
        StmtError(s, 43, 3);
        // The statement stays in the program but takes no space, and its length counts as final.
        s->ops[0].kind = EA_NOMATCH;
        s->bytes = 0;
        s->bytesFixed = true;
    } else {
        // SIZE_ encoders are numbered 100 and 101, above ENC_COUNT, so only statements with an
        // open index are left with a provisional length.
        s->bytesFixed = f->encoder < ENC_COUNT;
    }
    SkipLine();
}

// Expects a statement whose form is one of the SIZE_ rows, with the open index as its first or
// second operand.
void AsmEngine::SizeStatement(Stmt* s) {
    const Form* f = s->form;
    int idx = (s->ops[0].kind == EA_XR || s->ops[0].kind == EA_XRR) ? 0 : 1;
    Operand& op = s->ops[idx];
    if (op.kind != EA_XR && op.kind != EA_XRR) InternalError("disp_index_B05", "Unexpected EA in operands");
    if (!op.e1) InternalError("disp_index_B05", "Illegal pointer to expression");
    // The expression is solved again, as symbols in it may have got their values since the line
    // was read.
    exprs_.Solve(op.e1);
    bool abs = op.e1->type == X_ABSOLUTE;
    int32_t v = op.e1->value;
    if (f->encoder == SIZE_disp_index) {
        // For LDC r1, #x[rr2], x = 0 becomes @rr2 (2 bytes), 100 the short form (3 bytes) and 200
        // the long one (4 bytes).
        enum { Zero, Short, Long, Unknown } size = Unknown;
        if (abs) {
            if (v == 0) size = Zero;
            else if (v >= 1 && v <= 127) size = Short;
            else if (v >= 128 && v <= 255) {
                // The short displacement of LDC is signed as LDE's (the processor reads it so):
                // 128 to 255 need the long form for both.
                if (s->mnemonic->dispType != 8192 && s->mnemonic->dispType != 4096)
                    InternalError("get_size_of_disp", "Illegal short index type");
                size = Long;
            } else if (v >= 256 && v <= 65535) size = Long;
        }
        // Expressions that are not absolute, and values outside 0 to 65535, get the size that the
        // pointer setting implies.
        if (size == Unknown) size = options_.normalPointers ? Long : Short;
        op.kind = size == Zero ? EA_IRR : size == Short ? EA_XRR8 : EA_XRR16;
    } else {
        // Only a known zero offset can drop the index byte; other offsets keep it.
        op.kind = (abs && v == 0) ? EA_IR : EA_XR8;
    }
    // The changed kind now matches a real encoder row, which replaces the provisional form and
    // length. Each kind chosen above needs such a row for loads and for stores.
    const Form* nf = FindForm(s->mnemonic, s, 2);
    if (!nf) InternalError("disp_index_B05", "No matching EA in ientry after optimisation");
    s->bytesFixed = true;
}

// Checks special-function registers used as direct addresses in the first two operands; indirect,
// immediate and indexed operands are passed over.
void AsmEngine::VerifySfrUsage(Stmt* s, int pass) {
    const Mnemonic* m = s->mnemonic;
    const Form* f = s->form;
    for (int i = 0; i < s->nops && i < 2; ++i) {
        const Operand& op = s->ops[i];
        if (op.kind != EA_REG && op.kind != EA_REG8 && op.kind != EA_REGBIT && op.kind != EA_REGBIT8) continue;
        uint16_t access = m->access[i];
        if (!access) continue;
        if (!op.e1) InternalError("verify_sfr_usage (B00)", "Null pointer to address");
        Label* sfr = nullptr;
        int labels = 0;
        for (const Elem& el : op.e1->elems)
            if (el.tag == E_LABEL) {
                ++labels;
                if (el.label->attrs & A_SFR) sfr = el.label;
            }
        if (!sfr) continue;
        // The attributes describe the register itself, so an expression such as label+1 is not
        // checked further. It gets a warning, in pass 1 only, to avoid repeating it after sizing.
        if (op.e1->elems.size() != 1 || labels != 1) {
            if (pass == 1) UserWarning(16);
            continue;
        }
        auto report = [&](int n) {
            if (pass == 2) StmtError(s, n, 3);
            else UserError(n);
        };
        // Each access bit asked for must be present: ADD reads and writes its destination, so a
        // register with WRITE alone gives error 401.
        if ((sfr->attrs & access) != access) report(401);
        uint8_t size = f->size[i];
        bool isByte = sfr->attrs & A_BYTE, isWord = sfr->attrs & A_WORD;
        if ((size == SZ_BYTE && !isByte) || (size == SZ_WORD && !isWord) || (size == SZ_BYTE_WORD && !isByte && !isWord))
            report(402);
    }
}

bool AsmEngine::ParseOperands(Stmt* s) {
    if (operands_.Parse(s)) return true;
    UserError(0);
    s->error = true;
    return false;
}

// Called by the operand parser for the expressions inside operands. The name lookup uses mode 4,
// the mode in which registers and target words are found.
bool AsmEngine::OperandExpression(Expr*& out) {
    out = NewExpr();
    if (!ParseExpr(out, 4)) return false;
    exprs_.Solve(out);
    return true;
}

}  // namespace quilla
