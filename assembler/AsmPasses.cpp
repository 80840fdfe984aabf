#include <cstring>
#include <ctime>
#include <unordered_set>

#include "assembler/AsmAcfi.h"
#include "assembler/AsmEngine.h"

// The assembly of modules: reading statements (pass 1), laying them out, writing the object
// records and the statistics.

namespace quilla {

void AsmEngine::ModuleStart() {
    segs_.StartModule();
    conds_.StartModule();
    preproc_.CloseLevels();
    inModule = false;
    moduleEnded = false;
    moduleAttr = nullptr;
    entryExpr = nullptr;
    moduleName = input_.BaseName();
    macros_.StartModule();
    rtmodel.clear();
    curFunction = nullptr;
        // Symbols of the previous module are gone, except those made by DEFINE.
    for (Label* l : moduleLabels)
        if (l->entry) DeleteUserSymbol(l);
    moduleLabels.clear();
    curStmt = nullptr;
    diags_.StartModule();
    RecycleModuleRecords();
}

// The previous module is written and listed: its statements, expressions and symbols are taken
// back for reuse, except what the symbols that outlive it (DEFINE'd ones, the target's own)
// still reach, directly or through the symbols their values name. A module that ends inside a
// macro expansion keeps every symbol from then on: the expansion holds symbols its LOCAL names
// hid and gives them back to a later module.
void AsmEngine::RecycleModuleRecords() {
    AsmPool<Stmt>& stmtPool = segs_.Pool();
    stmtPool.ClearPins();
    exprs_.Pool().ClearPins();
    labelPool.ClearPins();
    // A lasting symbol that lost its name since (a macro or SET took it over) is no root.
    std::erase_if(lastingLabels, [](const Label* l) { return !l->entry; });
    std::vector<Label*> work = lastingLabels;
    std::unordered_set<const Label*> seen;
    auto pinExpr = [&](const Expr* x) {
        if (!x || !exprs_.Pool().Pin(x)) return;
        for (const Elem& el : x->elems) work.push_back(el.label);
        for (const Elem& el : x->folded) work.push_back(el.label);
        work.push_back(x->owner);
        work.push_back(x->sfr);
    };
    auto pinStmt = [&](const Stmt* s) {
        if (!s || !stmtPool.Pin(s)) return;
        work.push_back(s->label);
        work.push_back(s->declared);
        for (Label* l : s->Extras().locLabels) work.push_back(l);
        for (const auto& [from, to] : s->Extras().calls) {
            work.push_back(from);
            work.push_back(to);
        }
        for (const Operand& op : s->ops) {
            pinExpr(op.e1);
            pinExpr(op.e2);
        }
        for (const DataItem& d : s->data) pinExpr(d.value);
        pinExpr(s->addr);
    };
    while (!work.empty()) {
        Label* l = work.back();
        work.pop_back();
        if (!l || !seen.insert(l).second) continue;
        labelPool.Pin(l);
        pinExpr(l->value);
        pinStmt(l->def);
        pinStmt(l->funcStmt);
    }
    stmtPool.Recycle();
    exprs_.Pool().Recycle();
    if (macros_.Depth() > 0) recycleLabels_ = false;
    if (recycleLabels_) labelPool.Recycle();
}

void AsmEngine::Assemble() {
    std::time_t now = std::time(nullptr);
    if (options_.testHash) {
        startTime = {};
        startTime.tm_year = 90;
        startTime.tm_mon = 10;
        startTime.tm_mday = 28;
        startTime.tm_hour = 13;
        startTime.tm_min = 37;
    } else {
        localtime_r(&now, &startTime);
    }
    scanner_.SetMultibyte(options_.multibyte);
    preproc_.SetStrictLevels(options_.ifdefCheck);
    TargetSetup();
    lister_.SetSettings({input_.BaseName(), options_.xref2 != 0, options_.xrefD != 0, options_.xrefI != 0});
    bool more = true;
    while (more) {
        ModuleStart();
        acfi->ModuleStart();
        Pass1();
        ++modulesRead;
        if (conds_.Depth() > 0) UserError(57);
        if (options_.debugOutput) DeclareLocalSymbols();
        Resolve();
        acfi->ModuleEnd();
        bool empty = ModuleEmpty();
        lister_.PageHeader();
        if (listFile && moduleEnded && options_.listHeader) ListHeader();
        if (empty) {
            if (moduleEnded) {
                SetNameArgument(moduleName);
                curStmt = segs_.Statements().empty() ? nullptr : segs_.Statements().back();
                UserWarning(17);
            }
            moduleBytes = 0;
        } else {
            WriteModule();
        }
        // Call-frame blocks still open at the end of the source are reported while the last
        // module's errors are counted, after its records were made.
        if (!(moduleEnded && !programEnded)) acfi->RunEnd();
        diags_.EndModule();
        if (listFile) {
            if (diags_.ModuleErrors() || diags_.ModuleWarnings()) {
                for (const std::string& d : diags_.HeldLines()) lister_.Write(d + "\n");  // a module without statements
                for (Stmt* s : segs_.Statements())
                    for (const std::string& d : s->Extras().diag) lister_.Write(d + "\n");
                lister_.Write("\n\n");
            }
            if (!empty) lister_.Module(segs_.Statements());
            ListStatistics();
        }
        if (!options_.silent) {
            char buf[200];
            snprintf(buf, sizeof buf, "\nErrors:   %ld\nWarnings: %ld\nBytes: %ld\n", diags_.ModuleErrors(),
                     diags_.ModuleWarnings(), moduleBytes);
            Console(buf);
            if (programEnded && modulesRead > 1) {
                snprintf(buf, sizeof buf, "\nModules:   %d\nTotal errors:   %ld\nTotal warnings: %ld\n", modulesRead,
                         diags_.TotalErrors(), diags_.TotalWarnings());
                Console(buf);
            }
        }
        diags_.CloseModule();  // after this, a diagnostic has no statement to go with
        programModule = !options_.libraryModule;
        more = moduleEnded && !programEnded;
    }
    if (outputModules > 0 && objFile) objFile->Write("\xFF", 1);
    if (!programEnded) UserError(4);
}

// The module's records, made by the object writer from the statements read and laid out.
void AsmEngine::WriteModule() {
    AsmObjectModule module;
    module.program = programModule;
    module.name = moduleName;
    module.processor = options_.procOption;
    if (moduleAttr) {
        exprs_.Solve(moduleAttr);
        if (moduleAttr->type == X_ABSOLUTE) module.processor = moduleAttr->value;
        else UserError(64);
    }
    module.date = startTime;
    module.targetId = TargetId();
    module.runtimeModel = rtmodel;
    if (options_.debugOutput) {
        for (const RegisteredFile& f : input_.Registry())
            if (f.mode < AsmSourceInput::kWriteText && f.index != AsmSourceInput::kOptionFileIndex)
                module.sourceFiles.push_back({f.index, f.name, {f.date[0], f.date[1], f.date[2], f.date[3], f.date[4], f.date[5]}});
        for (const Name* name : SortedNames())
            if (name->textMacro && name->textMacro->params == -1) module.textMacros.emplace_back(name->text, name->textMacro->body);
    }
    module.segments = &segs_.Parts();
    module.entry = entryExpr;
    AsmObjectWriter::Settings settings;
    settings.debugOutput = options_.debugOutput;
    settings.encodeErroneous = options_.testBang;
    settings.includeUnrefExterns = options_.includeUnrefExterns;
    const std::vector<uint8_t> bytes = object_.WriteModule(module, settings);
    moduleBytes = object_.CodeBytes();
    lastChecksum = object_.Checksum();
    if (objFile) objFile->Write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ++outputModules;
}

void AsmEngine::ListHeader() {
    AsmLister::Header header;
    header.processor = options_.procOption;
    header.source = input_.SourceName();
    header.list = listName;
    header.object = objName;
    header.commandWords = &options_.commandWords;
    header.testVersion = options_.testHash;
    header.date = startTime;
    lister_.ModuleHeader(header);
}

void AsmEngine::ListStatistics() {
    if (listCtl & LC_XREF || options_.xref) lister_.CrossReference(SortedNames(), segs_.Parts());
    AsmLister::Totals totals;
    totals.errors = diags_.ModuleErrors();
    totals.warnings = diags_.ModuleWarnings();
    totals.bytes = moduleBytes;
    totals.checksum = lastChecksum;
    totals.runTotals = programEnded && modulesRead > 1;
    totals.modules = modulesRead;
    totals.totalErrors = diags_.TotalErrors();
    totals.totalWarnings = diags_.TotalWarnings();
    lister_.Statistics(totals);
}

// With debug output, the module's own labels are written as local symbols.
void AsmEngine::DeclareLocalSymbols() {
    Stmt* keep = curStmt;
    const int seg = segs_.Current();
    segs_.SetCurrent(AsmSegments::kExterns);
    for (Label* l : moduleLabels) {
        if (!l->entry || (l->attrs & (A_PUBLIC | A_EXTERN | A_UNDEFINED | A_LOCATION | A_MODULE_NAME))) continue;
        if (!l->def && !(l->attrs & (A_EQU | A_SET))) continue;
        Stmt* s = NewStatement();
        s->kind = S_DECL;
        s->declared = l;
        s->notListed = true;
        if (l->def) {
            s->line = l->def->line;
            s->file = l->def->file;
            s->text = l->def->text;
        }
        l->attrs |= A_PUBLIC | A_LOCAL_DECLARED;
    }
    segs_.SetCurrent(seg);
    curStmt = keep;
}

bool AsmEngine::ModuleEmpty() const {
    const std::vector<Stmt*>& moduleStmts = segs_.Statements();
    size_t start = 0;
    for (size_t i = 0; i < moduleStmts.size(); ++i)
        if (moduleStmts[i]->kind == S_MODULE) start = i + 1;
    int count = 0;
    for (size_t i = start; i < moduleStmts.size(); ++i)
        if (moduleStmts[i]->kind != S_EMPTY && moduleStmts[i]->kind != S_MODULE) ++count;
    return count <= 1;
}

void AsmEngine::Pass1() {
    programModule = !options_.libraryModule;
    while (!moduleEnded) {
        if (!NextSourceLine()) break;
        ReadStatement();
    }
    if (preproc_.OpenLevels() > 0) UserError(14);
}

void AsmEngine::ReadStatement() {
    Stmt* s = NewStatement();
    if (ReadOtherLine(s)) return;
    constFlag = false;
    AsmStatementReader::Fields fields;
    if (!statements_.Read(fields)) {
        s->kind = S_SYNTAX;
        return;
    }
    if (fields.label) s->colLabel = fields.labelColumn;
    s->colOp = fields.operationColumn;
    if (fields.empty) {
        if (fields.label) segs_.DefineLabel(fields.label, s);
        s->kind = S_EMPTY;
        return;
    }
    RunOperation(s, fields.operation, fields.label);
}

// The lines that are no statement: those of a skipped conditional block, preprocessor lines,
// lines a #if leaves out, and "$file" includes. False for a statement line.
bool AsmEngine::ReadOtherLine(Stmt* s) {
    const std::string& line = scanner_.Line();
    size_t p = 0;
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    char first = p < line.size() ? line[p] : '\n';
    if (conds_.SkipsLine()) {
        SkipConditionalLine();
        return true;
    }
    if (!lineMode_ && !scanner_.InComment() && first == '#') {
        scanner_.SetPos(p + 1);
        preproc_.Line();
        s->kind = S_EMPTY;
        return true;
    }
    if (!preproc_.Assembling()) {
        s->kind = S_EMPTY;
        if (listCtl & LC_ASSEMBLED_ONLY) s->notListed = true;
        return true;
    }
    conds_.LineTaken();
    if (!lineMode_ && !scanner_.InComment() && first == '$') {
        size_t q = p + 1;
        while (q < line.size() && (line[q] == ' ' || line[q] == '\t')) ++q;
        size_t e = q;
        while (e < line.size() && line[e] != ' ' && line[e] != '\t' && line[e] != '\n') ++e;
        s->kind = S_EMPTY;
        if (macros_.Depth() > 0) UserError(99);
        input_.IncludeFile(line.substr(q, e - q), true);
        return true;
    }
    return false;
}

void AsmEngine::RunOperation(Stmt* s, Entry* e, Label* label) {
    if (e && e->kind == K_DIRECTIVE) {
        // Directives that give the label a meaning of their own read it themselves.
        bool takesLabel = e->value != 0;
        if (label && !takesLabel) segs_.DefineLabel(label, s);
        Next();
        e->handler(*this, takesLabel ? label : nullptr);
        if (s->kind == S_NONE || s->kind == S_SYNTAX) s->kind = s->kind == S_SYNTAX ? S_SYNTAX : S_DIRECTIVE;
        return;
    }
    if (label) segs_.DefineLabel(label, s);
    if (e && e->kind == K_MNEMONIC) {
        InstructionStatement(e->mnemonic);
        return;
    }
    if (e && e->kind == K_MACRO) {
        s->kind = S_EMPTY;
        Next();
        CallMacro(e->macro);
        return;
    }
    UserError(40);
    s->kind = S_SYNTAX;
    SkipLine();
}

// The layout passes, with the sizes of instructions whose form depends on a value between the
// first two, and the final evaluation of every expression before the last.
void AsmEngine::Resolve() {
    const std::vector<Stmt*>& moduleStmts = segs_.Statements();
    segs_.Layout(0);
    for (Stmt* s : moduleStmts)
        if (s->kind == S_INSTR && !s->bytesFixed && !s->error && s->form) SizeStatement(s);
    if (segs_.Layout(1)) segs_.Layout(2);
    // Final evaluation: undefined symbols are reported once, at the first statement using them.
    auto check = [&](Stmt* s, Expr* e) {
        if (!e) return;
        exprs_.Solve(e);
        if (e->type != X_UNSOLVED) return;
        for (const Elem& el : e->folded) {
            if (el.tag != E_LABEL) continue;
            Label* l = el.label;
            if ((l->attrs & A_EXTERN) || l->reportedUndefined) continue;
            int t = 0, sg = 0;
            int32_t v = 0;
            if (exprs_.LabelValue(l, t, v, sg)) continue;
            if (l->value && l->value->type == X_COMPLEX) continue;
            l->reportedUndefined = true;
            StmtError(s, 50, 3, l->name->text);
            l->value = exprs_.Constant(1);
            l->value->owner = l;
            l->attrs &= ~A_UNDEFINED;
        }
        exprs_.Solve(e);
    };
    for (Stmt* s : moduleStmts) {
        for (int i = 0; i < s->nops; ++i) {
            check(s, s->ops[i].e1);
            check(s, s->ops[i].e2);
        }
        for (DataItem& d : s->data) check(s, d.value);
        check(s, s->addr);
    }
    if (entryExpr) check(moduleStmts.empty() ? nullptr : moduleStmts.back(), entryExpr);
    // The final walk, which also reports what only a final layout can tell.
    segs_.Layout(AsmSegments::kFinalPass);
    for (Stmt* s : moduleStmts)
        if ((s->kind == S_INSTR || s->kind == S_DATA) && !s->bytesFixed && !s->error)
            InternalError("resolve in A03", "Bytecount not fixed");
}

}  // namespace quilla
