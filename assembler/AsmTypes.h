#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assembler/AsmCallSites.h"
#include "assembler/cfi/AcfiAfe.h"

// The records the engine builds while it reads a module: tokens, identifier entries, user
// symbols, expressions, statements and segment parts. They are plain data; the operations
// on them live in the engine (AsmEngine) by subject.

namespace quilla {

// Ends the run with an exit code; thrown by fatal_exit and caught by the driver.
struct AsmExit {
    int code;
};

// The list-control word: the listing settings in force on a line (copied into each statement
// made on it), and the marks a statement adds to its copy.
enum ListControl : uint32_t {
    LC_ON = 0x1,                  // LSTOUT; -cD clears it
    LC_ASSEMBLED_ONLY = 0x2,      // LSTCND; -cA
    LC_CODE_LINES = 0x4,          // several lines of code: LSTCOD; -cO
    LC_MACRO_EXPANSIONS = 0x8,    // LSTEXP; -cE clears it
    LC_MACRO_DEFINITIONS = 0x10,  // LSTMAC; -cM
    LC_CYCLES = 0x80,             // -cC
    LC_REPEATS = 0x100,           // LSTREP
    LC_XREF = 0x200,              // LSTXRF; -x
    LC_STRUCTURED = 0x400,        // structured-assembly lines; -cS clears it
    LC_PAGE_BREAK = 0x800,        // statement mark: a page break before it
    LC_NOT_LISTED = 0x1000,       // statement mark
    LC_NO_CODE = 0x2000,          // statement mark: no code column
    LC_CYCLE_COUNTS = 0x10000,    // individual cycle counts; -cI, with LC_CYCLES
    LC_INITIAL = LC_ON | LC_MACRO_EXPANSIONS | LC_REPEATS | LC_STRUCTURED,
};

// Token codes of the scanner.
enum TokCode : int {
    T_NONE = 0,
    T_NUMBER = 1,
    T_FLOAT = 2,
    T_CHAR = 3,
    T_STRING = 4,
    T_STAR = 5,
    T_AMP = 6,
    T_PLUS = 7,
    T_MINUS = 8,
    T_BANG = 9,
    T_TILDE = 10,
    T_SLASH = 11,
    T_PERCENT = 12,
    T_SHR = 13,
    T_GE = 14,
    T_GT = 15,
    T_SHL = 16,
    T_LE = 17,
    T_LT = 18,
    T_LTGT = 19,
    T_EQEQ = 20,
    T_EQ = 21,
    T_COLON = 22,
    T_SEMI = 23,
    T_DOT = 24,
    T_COMMA = 25,
    T_LPAR = 26,
    T_RPAR = 27,
    T_LBRK = 28,
    T_RBRK = 29,
    T_LBRACE = 30,
    T_RBRACE = 31,
    T_HASHHASH = 32,
    T_HASH = 33,
    T_DOLLAR = 34,
    T_AT = 35,
    T_CARET = 36,
    T_BACKSLASH = 37,
    T_BAR = 38,
    T_EOF = 57,
    T_BLANK = 58,
    T_EOL = 59,
    T_NAME = 200,  // an identifier; resolved by the reader with a lookup mode
};

// Kind codes of identifier entries.
enum Kind : int {
    K_MNEMONIC = 71,
    K_DIRECTIVE = 72,
    K_REGISTER = 73,
    K_SEGMENT = 74,
    K_SYMBOL = 75,
    K_MACRO = 76,
    K_SEGTYPE = 79,
    K_OPERATOR = 80,
    K_DELIMITER = 81,
    K_PREPROC = 82,
    K_DEFINED = 83,
    K_COMMENT = 87,
    K_SFRATTR = 88,
    K_TARGET = 154,  // condition codes; 155 the word T, 156 the word N
};

// Attribute bits of user symbols.
enum LabelAttr : uint32_t {
    A_FIXED = 0x1,
    A_SET = 0x2,
    A_MODULE_NAME = 0x8,
    A_PUBLIC = 0x10,
    A_EXTERN = 0x20,
    A_LOCAL = 0x40,
    A_EQU = 0x80,
    A_UNDEFINED = 0x100,
    A_SFR = 0x200,
    A_READ = 0x800,
    A_WRITE = 0x1000,
    A_TARGET = 0x2000,  // defined by the target itself (__TID__), not by the source
    A_LOCAL_DECLARED = 0x4000,
    A_LOCATION = 0x10000,
    A_FUNCTION = 0x20000,
    A_BYTE = 0x80000,
    A_WORD = 0x100000,
    A_PUBWEAK = 0x800000,
};

struct Token {
    int code = T_NONE;
    int32_t value = 0;
    std::string text;  // identifier, string literal, or the spelling of a delimiter
    bool singleQuoted = false;
    bool labelColon = false;  // a name written with a colon directly after it
    bool quotedName = false;  // a name written between back quotes
    int col = 0;  // 1-based column of the token's first character
};

struct Label;
struct Expr;
struct Stmt;
struct Macro;
struct Form;
struct Mnemonic;

using DirectiveHandler = int (*)(class AsmEngine&, Label*);

struct OperatorInfo {
    int code;
    int cls;
};

struct Entry {
    int kind = 0;
    int cls = 0;
    int64_t value = 0;
    Label* label = nullptr;
    Macro* macro = nullptr;
    DirectiveHandler handler = nullptr;
    const Mnemonic* mnemonic = nullptr;
    struct Name* name = nullptr;
};

// A #define'd text macro. Parameter references in the body are byte 1 and the number.
struct TextMacro {
    int params = -1;  // -1 no parameter list, -2 produced on demand
    std::string body;
    std::function<std::string()> produce;
    std::vector<std::pair<int, int>> refs;  // (include file number, line): definition, then uses
};

// All entries of one spelling.
struct Name {
    std::string text;
    std::vector<std::unique_ptr<Entry>> entries;
    std::unique_ptr<TextMacro> textMacro;
};

// label_rec: the record behind a user symbol.
struct Label {
    Name* name = nullptr;
    Entry* entry = nullptr;
    Expr* value = nullptr;
    Stmt* def = nullptr;
    Stmt* funcStmt = nullptr;  // the FUNCTION statement that declared it
    int segType = 0;
    int seg = 1;
    uint32_t attrs = A_FIXED;
    int refs = 0;
    int funcIndex = -1;
    int extNumber = -1;
    int nameNumber = -1;
    int32_t funcAttr = 0;
    bool reportedUndefined = false;
};

// Operator codes of expression elements; an operator spelled by one character of the scanner's
// has that token's code.
enum OpCode : int {
    OP_MUL = T_STAR,
    OP_PLUS = T_PLUS,
    OP_MINUS = T_MINUS,
    OP_DIV = T_SLASH,
    OP_NE_SIGN = T_LTGT,  // <>
    OP_EQ_SIGN = T_EQ,    // =
    OP_NOT = 89,
    OP_LOW = 90,
    OP_HIGH = 91,
    OP_LWRD = 92,
    OP_HWRD = 93,
    OP_DATE = 94,
    OP_SFB = 95,
    OP_SFE = 96,
    OP_MOD = 97,
    OP_SHR = 98,
    OP_SHL = 99,
    OP_LAND = 100,
    OP_LOR = 101,
    OP_LXOR = 102,
    OP_EQ = 103,
    OP_NE = 104,
    OP_GE = 105,
    OP_LE = 106,
    OP_GT = 107,
    OP_LT = 108,
    OP_UGT = 109,
    OP_ULT = 110,
    OP_CHECK_RANGE = 117,  // _?CHECK_RANGE: carries a linker check, never folded
    OP_ERROR_TEXT = 118,   // _?ERROR_TEXT
    OP_BINAND = 120,
    OP_BINOR = 121,
    OP_BINXOR = 122,
    OP_BINNOT = 123,
    OP_BYTE2 = 124,
    OP_BYTE3 = 125,
    OP_SIZEOF = 136,
};

enum ExprType { X_UNSOLVED = 0, X_ABSOLUTE = 1, X_RELOC = 2, X_TEMP = 3, X_COMPLEX = 4 };
enum ElemTag { E_CONST = 1, E_OP = 2, E_LABEL = 3, E_SFB = 4, E_SFE = 5, E_EXTERN = 7 };

struct Elem {
    int tag = E_CONST;
    int reloc = 0;
    int seg = -1;
    int32_t value = 0;
    Label* label = nullptr;
    int op = 0;
    bool unary = false;
};

struct Expr {
    int reloc = 0;
    int type = X_UNSOLVED;
    int seg = 0;
    int32_t value = 0;
    std::vector<Elem> elems;   // postfix elements as read
    std::vector<Elem> folded;  // the elements after the last solve (what the linker gets)
    Label* owner = nullptr;
    int cls = 0;
    Label* sfr = nullptr;
    bool solving = false;   // guards against a label defined by itself
    bool reported = false;  // warnings of the folding were given once already
    bool dateReported = false;  // a DATE argument out of range was reported

    // Starts an expression of an earlier module afresh. Every member is set back to the value a
    // new expression has, member by member in the order declared (a member added above must be
    // added here too); the element lists keep their buffers, which the expression made in this
    // place fills again.
    void Reuse() {
        reloc = 0;
        type = X_UNSOLVED;
        seg = 0;
        value = 0;
        elems.clear();
        folded.clear();
        owner = nullptr;
        cls = 0;
        sfr = nullptr;
        solving = false;
        reported = false;
        dateReported = false;
    }
};

// One parsed operand of an instruction. Kept small: a module holds three in every statement.
struct Operand {
    Expr* e1 = nullptr;
    Expr* e2 = nullptr;
    int16_t kind = 0;
    int16_t cc = 0;
    int reg = 0;
};

struct DataItem {
    int32_t count = 1;
    int size = 1;
    bool isString = false;
    std::string str;
    Expr* value = nullptr;
};

enum StmtKind {
    S_NONE = 0,
    S_ASEG = 1,
    S_INSTR = 2,
    S_SYNTAX = 3,
    S_ORG = 4,
    S_LABELDEF = 5,
    S_DECL = 6,
    S_DATA = 7,
    S_DIRECTIVE = 8,
    S_EMPTY = 9,
    S_FILL = 10,
    S_RSEG = 11,
    S_MODULE = 12,
    S_REQUIRE = 14,
    S_LIMIT = 15,
    S_FUNCALL = 16,
    S_BACKEND = 17,
};

// Where a listed line came from.
enum Origin { O_SOURCE = 0, O_MACRO = 1, O_REPEAT = 2 };

// FUNCTION and FUNCALL: a frame (segment, size, kind code).
struct StmtFrame {
    int seg;
    int32_t size;
    int kind;
};

// The parts of a statement that few statements have (diagnostics, "$" labels, bytes of the back
// end, function frames and calls, LIMIT): kept apart, so that the record every line makes stays
// small.
struct StmtExtras {
    std::vector<Label*> locLabels;  // labels made by "$" in the statement
    std::vector<std::string> diag;
    std::vector<uint8_t> after;
    AcfiAfe::PositionCallback backend;
    std::vector<StmtFrame> argFrames, locFrames;
    std::vector<std::pair<Label*, Label*>> calls;
    int32_t limitLo = 0, limitHi = 0;
    std::string limitMsg;
};

// The file name of a statement that has none.
inline const std::string& NoFile() {
    static const std::string kNone;
    return kNone;
}

// AVM: one source statement.
struct Stmt {
    using Frame = StmtFrame;

    // The members the layout passes read of every statement come first, within one cache line;
    // the others follow by size, so that the record every line makes has no holes.
    int kind = S_NONE;
    int seg = 1;
    uint32_t loc = 0;
    uint32_t bytes = 0;
    bool error = false;
    bool bytesFixed = false;
    bool fill = false;
    bool notListed = false;
    int nops = 0;
    Label* label = nullptr;
    Expr* addr = nullptr;  // ORG, ASEG, LIMIT, REQUIRE and symbol declarations

private:
    std::unique_ptr<StmtExtras> extras_;

public:
    int alignExp = -1;  // kind 10
    uint32_t listFlags = 0;
    Operand ops[3];
    const Mnemonic* mnemonic = nullptr;
    const Form* form = nullptr;
    Label* declared = nullptr;   // kind 6: the declared symbol
    // Source position: the file's name is kept by the source input for the whole run.
    const std::string* file = &NoFile();
    std::vector<DataItem> data;  // kind 7
    std::string text;
    MacroCallRef call;  // the macro call of an expanded line
    // Machine records.
    std::vector<uint8_t> rec;
    int line = 0;
    int fileIndex = 0;  // number of the source or include file in the file registry
    int colLabel = 1, colOp = 1, colOperand = 1;
    int origin = O_SOURCE;

    // The seldom parts: Extras() reads them (empty when the statement has none), AddExtras()
    // makes them.
    const StmtExtras& Extras() const {
        static const StmtExtras kNone;
        return extras_ ? *extras_ : kNone;
    }
    StmtExtras& AddExtras() {
        if (!extras_) extras_ = std::make_unique<StmtExtras>();
        return *extras_;
    }

    // Starts a statement of an earlier module afresh. Every member is set back to the value a
    // new statement has, member by member in the order declared (a member added above must be
    // added here too); the strings and lists keep their buffers, since the statement made in
    // this place needs them again and destroying and making the whole record anew for every
    // line costs more than the line's own work.
    void Reuse() {
        kind = S_NONE;
        seg = 1;
        loc = 0;
        bytes = 0;
        error = false;
        bytesFixed = false;
        fill = false;
        notListed = false;
        nops = 0;
        label = nullptr;
        addr = nullptr;
        extras_.reset();
        alignExp = -1;
        listFlags = 0;
        for (Operand& op : ops) op = Operand{};
        mnemonic = nullptr;
        form = nullptr;
        declared = nullptr;
        file = &NoFile();
        data.clear();
        text.clear();
        call.reset();
        rec.clear();
        line = 0;
        fileIndex = 0;
        colLabel = colOp = colOperand = 1;
        origin = O_SOURCE;
    }
};

struct Segment {
    std::string name;
    int type = 1;
    int reloc = 0;  // 0 absolute, 1 RSEG/ASEGN, 2 STACK, 3 COMMON
    int alignExp = 0;
    bool hasAddr = false;
    uint32_t addr = 0;
    uint32_t start = 0;  // where a relocatable part's first statement goes (a compiler's line continues its part)
    bool noroot = false, reorder = false, sort = false;
    std::vector<Stmt*> stmts;
    uint32_t size = 0;
};

}  // namespace quilla
