#include "assembler/AsmStatementReader.h"

namespace quilla {

bool AsmStatementReader::Read(Fields& fields) {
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
bool AsmStatementReader::ReadLabel(Fields& fields) {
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
        host_.FieldError(41);
        scanner_.SkipLine();
        return false;
    }
    return true;
}

// What the operation field names: a directive or mnemonic, else a macro; "=" is a directive.
Entry* AsmStatementReader::Operation() {
    const Token& tok = scanner_.Tok();
    Entry* e = nullptr;
    if (tok.code == T_NAME) {
        e = Keyword(1);
        if (!e || (e->kind != K_DIRECTIVE && e->kind != K_MNEMONIC)) {
            if (Entry* m = Keyword(13)) e = m;
        }
    } else if (tok.code == T_EQ) {
        if (Name* n = symbols_.Find("="))
            for (auto& en : n->entries)
                if (en->kind == K_DIRECTIVE) e = en.get();
    }
    return e;
}

}  // namespace quilla
