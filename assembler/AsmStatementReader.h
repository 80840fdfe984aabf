#pragma once
#include <string>

#include "assembler/AsmScanner.h"
#include "assembler/AsmSymbolTable.h"
#include "assembler/AsmTypes.h"

namespace quilla {

// Reads the fields of a statement line: the label in the first column, and what the operation
// field names (a directive, a mnemonic or a macro). The scanner is left on the operation's
// word, so that the operation reads its operands. The label is made a user symbol by the host
// at the moment the line names it, before the operation is looked up.
class AsmStatementReader {
public:
    class Host {
    public:
        virtual Label* LabelNamed(const std::string& name) = 0;
        virtual void FieldError(int number) = 0;

    protected:
        ~Host() = default;
    };

    struct Fields {
        Label* label = nullptr;
        int labelColumn = 0;     // 1 when the line has a label, else 0
        int operationColumn = 0;
        Entry* operation = nullptr;  // null: no operation this engine knows (or none at all)
        bool empty = false;          // nothing but the label (or nothing) on the line
    };

    AsmStatementReader(AsmScanner& scanner, AsmSymbolTable& symbols, Host& host)
        : scanner_(scanner), symbols_(symbols), host_(host) {}

    // The compiler's lines have no label field: it defines its labels by calls, and its lines
    // start with the operation in the first column.
    void SetLabelField(bool on) { labelField_ = on; }
    // Reads the line from its start; false when it was refused (reported, the line skipped).
    // It runs for every line: its steps are inlined into the caller.
    [[gnu::always_inline]] inline bool Read(Fields& fields);

private:
    Entry* Keyword(int mode) { return symbols_.Lookup(scanner_.Tok().text, mode, nullptr, scanner_.Serial() + 1); }
    [[gnu::always_inline]] inline bool ReadLabel(Fields& fields);
    [[gnu::always_inline]] inline Entry* Operation();
    Entry* AssignmentOperation() const;  // "="
    bool Refuse();

    AsmScanner& scanner_;
    AsmSymbolTable& symbols_;
    Host& host_;
    bool labelField_ = true;
};

inline bool AsmStatementReader::Read(Fields& fields) {
    scanner_.SetPos(0);
    scanner_.Next();
    if (!ReadLabel(fields)) return false;
    scanner_.SkipBlanks();
    fields.operationColumn = scanner_.Tok().col;
    fields.empty = scanner_.AtEnd();
    if (!fields.empty) fields.operation = Operation();
    return true;
}

// A word in the first column is the statement's label, unless it is a directive (directives
// keep their meaning there) or, without a colon, a word the source does not define but an
// operation does.
inline bool AsmStatementReader::ReadLabel(Fields& fields) {
    if (!labelField_) return true;
    const Token& tok = scanner_.Tok();
    if (tok.code == T_NAME && tok.col == 1) {
        Entry* e = Keyword(1);
        bool operation = !tok.labelColon && e && e->kind == K_DIRECTIVE;
        if (!operation && !tok.labelColon && !e) operation = Keyword(13) != nullptr;
        if (!operation) {
            fields.label = host_.LabelNamed(tok.text);
            fields.labelColumn = 1;
            scanner_.Next();
            if (tok.code == T_COLON) scanner_.Next();
        }
    } else if (tok.code != T_BLANK && tok.code != T_EOL && tok.col == 1 && tok.code != T_EQ) {
        return Refuse();
    }
    return true;
}

// What the operation field names: a directive or mnemonic, else a macro; "=" is a directive.
inline Entry* AsmStatementReader::Operation() {
    const Token& tok = scanner_.Tok();
    Entry* e = nullptr;
    if (tok.code == T_NAME) {
        e = Keyword(1);
        if (!e || (e->kind != K_DIRECTIVE && e->kind != K_MNEMONIC)) {
            if (Entry* m = Keyword(13)) e = m;
        }
    } else if (tok.code == T_EQ) {
        e = AssignmentOperation();
    }
    return e;
}

}  // namespace quilla
