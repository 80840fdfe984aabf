#include "assembler/AsmStatementReader.h"

namespace quilla {

Entry* AsmStatementReader::AssignmentOperation() const {
    Entry* e = nullptr;
    if (Name* n = symbols_.Find("="))
        for (auto& en : n->entries)
            if (en->kind == K_DIRECTIVE) e = en.get();
    return e;
}

// Something other than a label stands in the first column.
bool AsmStatementReader::Refuse() {
    host_.FieldError(41);
    scanner_.SkipLine();
    return false;
}

}  // namespace quilla
