#include <algorithm>

#include "assembler/AsmEngine.h"

// The engine as the compiler's built-in assembler: one line at a time, in memory, with the
// compiler's symbols. Each line is a module of its own to the engine, so nothing of one line
// (its labels, statements, expressions) outlives the next.

namespace quilla {

void AsmEngine::StartLineMode(LineHooks hooks, LineSettings settings) {
    lineMode_ = true;
    segs_.KeepParts();
    statements_.SetLabelField(false);
    lineHooks_ = std::move(hooks);
    lineSettings_ = settings;
    options_.silentT = true;  // diagnostics go to the line's result
    scanner_.SetMultibyte(options_.multibyte);
    preproc_.SetStrictLevels(options_.ifdefCheck);
    TargetSetup();
    // The caller keeps its own handler of failed checks between lines.
    acfi->ReleaseChecks();
}

// The engine's segment index of the caller's segment part; the parts before it exist as well,
// since a relocatable value names its part by index.
int AsmEngine::LinePart(int part) {
    const int index = part + 2;
    while (static_cast<int>(segs_.Parts().size()) <= index) segs_.Create("", 1, 1, 0);
    return index;
}

int AsmEngine::LineSegment(const std::string& name) {
    lineAskedCaller_ = true;
    int part = 0;
    if (!lineHooks_.segment || !lineHooks_.segment(name, part)) return -1;
    return LinePart(part);
}

void AsmEngine::ResolveLineName(Label* l) {
    lineAskedCaller_ = true;
    LineName found;
    if (!lineHooks_.lookup || !lineHooks_.lookup(l->name->text, found)) return;
    l->attrs &= ~A_UNDEFINED;
    switch (found.kind) {
    case LineName::External:
        l->attrs |= A_EXTERN;
        l->extNumber = found.external;
        break;
    case LineName::Relocatable:
        l->value = exprs_.NewExpr(1);
        l->value->owner = l;
        segs_.SetLabelValue(l, static_cast<uint32_t>(found.value), true, LinePart(found.part));
        break;
    case LineName::Absolute:
        l->attrs |= A_EQU;
        l->value = exprs_.Constant(found.value);
        l->value->owner = l;
        break;
    }
}

const AsmEngine::LineResult& AsmEngine::AssembleLine(const std::string& text, int part, uint32_t location,
                                                     const std::string& file, int lineNo) {
    if (!lineMode_) InternalError("assemble - A50", "assembler not initialized");
    if (const auto known = knownLines_.find(text); known != knownLines_.end()) return known->second;
    LineResult& result = lineResult_;
    result.size = 0;
    result.records.clear();
    result.error.reset();
    lineAskedCaller_ = false;
    struct ChecksOfTheLine {
        AsmAcfi& cfi;
        explicit ChecksOfTheLine(AsmAcfi& c) : cfi(c) { cfi.ClaimChecks(); }
        ~ChecksOfTheLine() { cfi.ReleaseChecks(); }
    } checks(*acfi);
    try {
        ModuleStart();
        const int seg = LinePart(part);
        segs_.SetStart(seg, location);
        segs_.SetCurrent(seg);
        // The line is read as a source line is: tabs expanded, carriage returns dropped.
        std::string plain;
        std::copy_if(text.begin(), text.end(), std::back_inserter(plain), [](char c) { return c != '\x01' && c != '\n'; });
        std::string line;
        input_.AppendPhysical(line, plain.data(), plain.size());
        line += '\n';
        scanner_.StartLine(line);
        input_.SetPlace(file, lineNo, O_SOURCE);
        input_.LeaveSource();
        scanner_.SetInComment(false);  // a block comment ends with its line
        ReadStatement();
        Resolve();
        AsmObjectWriter::Settings settings;
        settings.compilerLines = true;
        settings.variableLengthIndex = lineSettings_.variableLengthIndex;
        object_.LineRecords(segs_.Statements(), segs_.Parts(), location, settings);
        for (Stmt* s : segs_.Statements()) {
            result.records.insert(result.records.end(), s->rec.begin(), s->rec.end());
            if (s->kind == S_INSTR || s->kind == S_DATA || s->kind == S_FILL) result.size += s->bytes;
        }
    } catch (const AsmExit&) {
        result.error = "Error: Unrecoverable assembly error";
    }
    for (Stmt* s : segs_.Statements())
        for (const std::string& d : s->Extras().diag)
            if (!result.error && d.find("Error[") != std::string::npos) result.error = d;
    if (result.error) {
        result.size = 0;
        result.records.clear();
    }
    if (KeepsLine(text, result)) knownLines_.emplace(text, result);
    diags_.CloseModule();
    curStmt = nullptr;
    return result;
}

// Whether the line just read gives its result wherever it is read: it asked the caller nothing,
// names no location ("$"), says nothing, and its records are bytes alone (no expression for the
// linker, no origin, no check). Lines are kept up to a bound, so a module of ever new lines
// costs no more memory than that.
bool AsmEngine::KeepsLine(const std::string& text, const LineResult& result) const {
    constexpr std::size_t kKnownLineLimit = 1u << 16;
    if (result.error || lineAskedCaller_ || knownLines_.size() >= kKnownLineLimit ||
        text.find('$') != std::string::npos)
        return false;
    for (const Stmt* s : segs_.Statements()) {
        const bool placesBytes = s->kind == S_INSTR || (s->kind == S_DATA && !s->fill);
        if (!placesBytes && !s->rec.empty()) return false;
        if (!s->Extras().diag.empty()) return false;
    }
    for (std::size_t at = 0; at < result.records.size();) {
        switch (result.records[at]) {
        case tavro::t_abs_8: at += 2; break;
        case tavro::t_abs_16: at += 3; break;
        case tavro::t_abs_24: case tavro::t_abs_32: at += 5; break;
        default: return false;
        }
    }
    return true;
}

bool AsmEngine::KnowsName(const std::string& text) const {
    const Name* n = FindName(symbols_.Key(text));
    if ((n && !n->entries.empty()) || IsDirectiveWord(text) || AsmPreprocessor::IsCommandName(text)) return true;
    // A keyword is kept under its capitals and matches every spelling of them: a name written
    // in small letters (c, f, bit, rr0) is read as the keyword unless it is quoted.
    std::string upper = text;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const Name* keyword = FindName(upper);
    return keyword && std::any_of(keyword->entries.begin(), keyword->entries.end(), [](const auto& e) {
               return e->kind != K_SYMBOL && e->kind != K_MACRO;
           });
}

}  // namespace quilla
