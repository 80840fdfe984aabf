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
    bool Read(Fields& fields);

private:
    Entry* Keyword(int mode) { return symbols_.Lookup(scanner_.Tok().text, mode, nullptr, scanner_.Serial() + 1); }
    bool ReadLabel(Fields& fields);
    Entry* Operation();

    AsmScanner& scanner_;
    AsmSymbolTable& symbols_;
    Host& host_;
    bool labelField_ = true;
};

}  // namespace quilla
