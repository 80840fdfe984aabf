#include "assembler/AsmEngine.h"

// Statement records, the segment table, and the data, storage and alignment statements.

namespace quilla {

Stmt* AsmEngine::NewStatement() {
    // A module is held in memory; a source that expands beyond any real program (a runaway
    // repeat count, for instance) ends like the allocator does when memory runs out.
    if (moduleStmts.size() >= kMaxModuleStatements) OutOfMemory();
    Stmt* s = &stmtPool.Make();
    s->seg = curSeg;
    s->line = curLineNo;
    s->file = curFile;
    s->text = scanner_.Line();
    s->fileIndex = curIncludeNumber;
    s->listFlags = listCtl;
    if (curSource && curSource->hasListFlags) s->listFlags = curSource->listFlags;
    if (inputs_.IncludeDepth() > 0 && !options_.listIncludes) s->listFlags &= ~uint32_t{LC_ON};
    s->origin = curOrigin;
    // Lines of a macro expansion remember the call (of the outermost expansion).
    if (const LineSource* outermost = inputs_.OutermostMacro()) s->call = outermost->call;
    segments[static_cast<size_t>(curSeg)].stmts.push_back(s);
    moduleStmts.push_back(s);
    curStmt = s;
    diags_.GiveHeldLines(s);
    return s;
}

void AsmEngine::SetKind(Stmt* s, int kind) {
    if (s) s->kind = kind;
}

int AsmEngine::CreateSegment(const std::string& name, int type, int reloc, int alignExp) {
    Segment seg;
    seg.name = name;
    seg.type = type;
    seg.reloc = reloc;
    seg.alignExp = alignExp;
    segments.push_back(seg);
    return static_cast<int>(segments.size()) - 1;
}

void AsmEngine::SelectSegment(int index) {
    if (index < 0 || index >= static_cast<int>(segments.size())) InternalError("select_segment A08", "No segment created");
    if (curStmt && curStmt->seg != index) {
        // The statement being read moves with the segment switch.
        auto& from = segments[static_cast<size_t>(curStmt->seg)].stmts;
        if (!from.empty() && from.back() == curStmt) {
            from.pop_back();
            segments[static_cast<size_t>(index)].stmts.push_back(curStmt);
            curStmt->seg = index;
        }
    }
    curSeg = index;
}

void AsmEngine::DefineLabelHere(Label* l, Stmt* s) {
    if (!l || !s) return;
    if (!(l->attrs & A_UNDEFINED) && (l->def || (l->attrs & A_EQU)) && !(l->attrs & A_SET)) {
        StmtError(s, 42, 1, l->name->text);
        return;
    }
    if (l->attrs & A_EXTERN) {
        StmtError(s, 42, 1, l->name->text);
        return;
    }
    l->attrs &= ~A_UNDEFINED;
    l->def = s;
    l->seg = s->seg;
    l->segType = segments[static_cast<size_t>(s->seg)].type;
    s->label = l;
}

bool AsmEngine::ReadDataItem(Stmt* s, int size, bool first) {
    if (first) {
        SetKind(s, S_DATA);
        s->data.clear();
        s->bytes = 0;
    }
    lookupMode = 4;
    SkipBlanks();
    DataItem d;
    d.size = size;
    if (Tok().code == T_STRING) {
        d.isString = true;
        d.str = Tok().text;
        while (d.str.size() % static_cast<size_t>(size)) d.str += '\0';
        d.count = static_cast<int32_t>(d.str.size());
        d.size = 1;
        Next();
    } else {
        if (size > 4) {
            UserError(55);
            d.size = 4;
        }
        Expr* e = nullptr;
        if (!ReadExpression(e)) {
            SetKind(s, S_SYNTAX);
            return false;
        }
        d.value = e;
    }
    s->bytes += static_cast<uint32_t>(d.size * d.count);
    s->bytesFixed = true;
    s->data.push_back(d);
    return true;
}

void AsmEngine::StorageStatement(int unit) {
    Stmt* s = curStmt;
    SetKind(s, S_DATA);
    s->fill = true;
    Expr* e = nullptr;
    if (!ReadExpression(e)) {
        SetKind(s, S_SYNTAX);
        return;
    }
    DataItem d;
    d.size = unit;
    d.value = e;
    s->data.push_back(d);
    s->addr = e;
    if (e->type == X_ABSOLUTE) {
        s->bytes = static_cast<uint32_t>(e->value) * static_cast<uint32_t>(unit);
        s->bytesFixed = true;
    } else if (e->type == X_RELOC || e->type == X_COMPLEX) {
        UserError(53);
        s->bytes = 0;
        s->bytesFixed = true;
    } else {
        s->bytesFixed = false;
    }
}

void AsmEngine::AlignmentStatement(int exponent) {
    if (exponent > 31) InternalError("dump_alignment (A09)", "Exponent > 31");
    Stmt* s = curStmt;
    SetKind(s, S_FILL);
    s->alignExp = exponent;
    s->bytesFixed = false;
}

int AsmEngine::FindSegmentPart(const std::string& key) const {
    for (size_t i = 2; i < segments.size(); ++i)
        if (segments[i].name == key) return static_cast<int>(i);
    return -1;
}

void AsmEngine::SetCurrentLine(const std::string& file, int lineNo, const std::string& text, int origin) {
    curFile = file;
    curLineNo = lineNo;
    scanner_.StartLine(text);
    curOrigin = origin;
}

}  // namespace quilla
