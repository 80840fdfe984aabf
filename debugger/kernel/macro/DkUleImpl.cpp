/*
 * Turns the text of a code or data location into target locations. Parse cuts off an optional
 * "@size" and then tries a zone and address, a plain number, a source position in braces and
 * finally an expression, building the matching kind of object. Absolute forms are settled at once.
 * Source positions are resolved to statements at the first request that can find their file, and
 * may move to where the code really starts. Expressions are evaluated anew at each request, with a
 * symbol lookup as the fallback.
 */
#include "debugger/kernel/macro/DkUleImpl.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "debugger/kernel/expr/DeKernelHooks.h"
#include "debugger/kernel/expr/DeTexts.h"
#include "debugger/kernel/expr/SsProxyType.h"
#include "debugger/kernel/macro/DeParser.h"
#include "debugger/kernel/model/DuAsmLabelSymbol.h"
#include "debugger/kernel/model/DuAsmVariableSymbol.h"
#include "debugger/kernel/model/DuDebugInfo.h"
#include "debugger/kernel/model/DuFunctionSymbol.h"
#include "debugger/kernel/model/DuModelState.h"
#include "debugger/kernel/model/DuSourceResolver.h"
#include "debugger/kernel/model/DuSymbol.h"
#include "debugger/kernel/model/DuSymbolLookup.h"
#include "debugger/kernel/model/DuZones.h"
#include "ToolUtil/general/DiFile.h"

namespace {

// Used when a source position gives a line but no column.
constexpr std::uint32_t kDefaultColumn = 10;
constexpr std::uint32_t kFunctionKind = 10;
constexpr std::int32_t kInlinedCall = 7;
constexpr std::size_t kLocationText = 256;

void Log(int severity, const std::string& text) {
    if (DeHooks().log) DeHooks().log(severity, text);
}

bool OnlySpaceFrom(const std::string& text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i)
        if (!std::isspace(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

std::string Trimmed(const std::string& text, const char* blanks = " ") {
    const std::size_t first = text.find_first_not_of(blanks);
    // Text made of blanks alone gives an empty string; past this test the search from the end is
    // sure to find a character.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// "zone:0xADDRESS" with at most 64 letters, digits or underscores for the zone.
bool ZoneForm(const std::string& text, std::string& zone, std::uint64_t& address) {
    // Room for the 64 characters the scan may store and the terminating zero.
    char name[65] = {};
    unsigned long long value = 0;
    int end = 0;
    // %n is not counted in the result, so 2 means zone and address were both read, and only then
    // is `end` meaningful. Nothing but white space may follow, and the outputs stay untouched on
    // failure.
    if (std::sscanf(text.c_str(), "%64[A-Za-z0-9_]:0x%llx%n", name, &value, &end) != 2 ||
        !OnlySpaceFrom(text, static_cast<std::size_t>(end)))
        return false;
    zone = name;
    address = value;
    return true;
}

// A number as the C library's conversion with automatic base reads it.
bool NumberForm(const std::string& text, std::uint64_t& number) {
    long long value = 0;
    int end = 0;
    // Automatic base means "10" is 10, "0x10" is 16 and "010" is 8. Text after the number fails
    // the form, so "12+4" goes on to be parsed as an expression.
    if (std::sscanf(text.c_str(), "%lli%n", &value, &end) != 1 || !OnlySpaceFrom(text, static_cast<std::size_t>(end)))
        return false;
    number = static_cast<std::uint64_t>(value);
    return true;
}

const DbProcFunctions_1& Processor() { return SsProxyProcessor(); }

bool IsValid(const DcLocation& location) {
    const DkLocationRecord record{location.zone, 0, location.address};
    // Without a validity function in the processor table no location counts as valid, so Parse
    // rejects plain numbers.
    return Processor().IsValidLocation && Processor().IsValidLocation(&record) != 0;
}

// The source form after its opening brace: "{scope}file}.line.column" or "file}.line".
bool SourceForm(const std::string& rest, std::string& scope, std::string& file, std::uint32_t& line,
                std::uint32_t& column) {
    std::string r = rest;
    if (!r.empty() && r[0] == '{') {
        const std::size_t close = r.find('}');
        if (close == std::string::npos) return false;
        scope = r.substr(1, close - 1);
        r.erase(0, close + 1);
    }
    const std::size_t close = r.find('}');
    if (close == std::string::npos) return false;
    file = r.substr(0, close);
    const std::string tail = r.substr(close);
    int first = 0, second = 0, end = 0;
    // The tail still starts with the closing brace, which the scan pattern expects. The length
    // test demands that the numbers end the text; not even a trailing blank is accepted.
    if (std::sscanf(tail.c_str(), "}.%d.%d%n", &first, &second, &end) == 2 && static_cast<std::size_t>(end) == tail.size()) {
        line = static_cast<std::uint32_t>(first);
        column = static_cast<std::uint32_t>(second);
        return true;
    }
    end = 0;
    if (std::sscanf(tail.c_str(), "}.%d%n", &first, &end) == 1 && static_cast<std::size_t>(end) == tail.size()) {
        line = static_cast<std::uint32_t>(first);
        column = kDefaultColumn;
        return true;
    }
    return false;
}

// The first source range of a statement; none when it has no source.
DiSourceRange FirstRange(const DuStatement& statement) {
    std::vector<DiSourceRange> ranges;
    statement.StepInfo(ranges);
    return ranges.empty() ? DiSourceRange() : ranges.front();
}

std::string FileOf(const DiSourcePosition& position) {
    const DiFile* file = position.File();
    return file ? file->Name() : std::string();
}

// Line and column compared as a pair.
bool NotAfter(std::uint32_t line, std::uint32_t column, std::uint32_t otherLine, std::uint32_t otherColumn) {
    // For example, 12.3 is not after 12.7, while 13.1 is: the column matters only on equal lines.
    return line < otherLine || (line == otherLine && column <= otherColumn);
}

bool Contains(const DiSourceRange& range, const DuSourceLocation& position) {
    const DiSourcePosition start = range.Start(), end = range.End();
    // Both ends belong to the range.
    return NotAfter(start.Line(), start.Column(), position.Line(), position.Column()) &&
           NotAfter(position.Line(), position.Column(), end.Line(), end.Column());
}

// Kind 7, the inlined call, is among these, so SettleOnOneRange has to test for it separately
// before asking here.
bool StatementKindTaken(std::int32_t kind) { return kind == 1 || kind == 2 || (kind >= 5 && kind <= 9) || kind == 11; }

}  // namespace

std::vector<DcLocation> DkUleImpl::GetLocations(bool) { return {}; }

std::unique_ptr<DkUleImpl> DkUleImpl::Parse(const std::string& given, const DuContext& context, bool zoneGiven,
                                            std::uint32_t zone, std::uint32_t pointerKind) {
    // The forms are tried from strict to loose, and the order matters: a plain number would also
    // parse as an expression, but only the number form applies the pointer zone and the validity
    // check. Null means the text was refused, in some cases without a log message.
    std::string text = given;
    std::uint32_t size = 0;
    // The last '@' starts the size: "main@4" leaves "main" with size 4. Anything but a number
    // after it refuses the whole text. Size 0 stands for no size given.
    if (const std::size_t at = text.rfind('@'); at != std::string::npos) {
        int number = 0, end = 0;
        const std::string suffix = text.substr(at);
        if (std::sscanf(suffix.c_str(), "@%d%n", &number, &end) != 1 || !OnlySpaceFrom(suffix, static_cast<std::size_t>(end))) {
            Log(3, DeText(kDeUleBadSize));
            return nullptr;
        }
        size = static_cast<std::uint32_t>(number);
        text.erase(at);
    }
    std::string zoneName;
    std::uint64_t address = 0;
    if (ZoneForm(text, zoneName, address)) {
        DcLocation location;
        // When the zone is unknown the text is not refused but falls through to the expression
        // parser.
        if (DeFindMemoryZone(zoneName, address, location)) return std::make_unique<DkAbsoluteUleImpl>(text, size, location);
    } else if (NumberForm(text, address)) {
        std::uint32_t numberZone = zone;
        // A zone given by the caller wins; otherwise the processor may replace the default for
        // this pointer kind.
        if (!zoneGiven && Processor().GetPointerZone) Processor().GetPointerZone(&numberZone, pointerKind);
        const DcLocation location(numberZone, address);
        if (!IsValid(location)) {
            Log(3, DeText(kDeUleInvalidNumber));
            return nullptr;
        }
        return std::make_unique<DkAbsoluteUleImpl>(text, size, location);
    }
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return nullptr;
    if (text[first] == '{') {
        std::string scope, file;
        std::uint32_t line = 0, column = 0;
        // After an opening brace the text is a source position or nothing; it is not retried as an
        // expression.
        if (!SourceForm(text.substr(first + 1), scope, file, line, column)) return nullptr;
        return std::make_unique<DkSourceUleImpl>(text, size, DuSourceLocation(file, line, column), scope);
    }
    DeOperatorPtr tree;
    char error[512] = {};
    if (DeParseExpression(text.substr(first), tree, context, false, error, sizeof error) == 0)
        return std::make_unique<DkExpressionUleImpl>(text, size, std::shared_ptr<const DeOperator>(std::move(tree)),
                                                     zoneGiven, zone, pointerKind);
    // A single word may be a label the program does not have yet: it is looked up later.
    if (Trimmed(text).find(' ') != std::string::npos) {
        Log(3, error);
        return nullptr;
    }
    // The null tree marks a word that did not parse; Tree() tries again at each use, and
    // GetLocations can also find it by name.
    return std::make_unique<DkExpressionUleImpl>(text, size, nullptr, zoneGiven, zone, pointerKind);
}

std::unique_ptr<DkAbsoluteUleImpl> DkAbsoluteUleImpl::ForLocation(const DcLocation& location) {
    char text[kLocationText] = {};
    const DkLocationRecord record{location.zone, 0, location.address};
    if (Processor().FormatLocation) Processor().FormatLocation(&record, 0, text, sizeof text);
    // Keeps the text terminated even if the formatter fills the whole buffer. Without a formatter
    // the text is empty.
    text[sizeof text - 1] = '\0';
    return std::make_unique<DkAbsoluteUleImpl>(text, 0, location);
}

std::unique_ptr<DkSourceUleImpl> DkSourceUleImpl::ForPosition(const std::string& file, std::uint32_t line,
                                                              std::uint32_t column) {
    // Written in the form Parse reads, for example "{a.c}.12.3".
    const std::string text = "{" + file + "}." + std::to_string(line) + "." + std::to_string(column);
    return std::make_unique<DkSourceUleImpl>(text, 0, DuSourceLocation(file, line, column), std::string());
}

std::string DkSourceUleImpl::Text() const {
    if (scope_.empty() && !scopeFunction_) return DkUleImpl::Text();
    // With a scope the text is rebuilt from the current position, so after Resolve it shows the
    // line and column that were settled on. The found function's name takes precedence over the
    // name that was asked for.
    const std::string scope = scopeFunction_ ? scopeFunction_->GetName() : scope_;
    return "{{" + scope + "}" + position_.FileName() + "}." + std::to_string(position_.Line()) + "." +
           std::to_string(position_.Column());
}

void DkSourceUleImpl::SetScopeName(const std::string& name) {
    if (name == scope_) return;
    scope_ = name;
    // A function found for the earlier name does not belong to the new one.
    scopeFunction_ = nullptr;
    // Makes the next request filter the statements by the new scope.
    resolved_ = false;
}

void DkSourceUleImpl::Resolve() {
    if (resolved_) return;
    std::string debugName;
    // Returning here leaves resolved_ false, so a file not known yet is looked for again at the
    // next request.
    if (!ResolveDiskName(position_.FileName(), debugName)) return;
    std::string diskName;
    if (ResolveDebugName(debugName, diskName)) position_ = DuSourceLocation(diskName, position_.Line(), position_.Column());
    // Two file names are in play: position_ takes the name found for the disk, while statement
    // lookups and range comparisons need debugName. This is why the helpers below receive it as an
    // argument.
    const DuSourceLocation lookup(debugName, position_.Line(), position_.Column());
    if (StatementsAtSource(lookup, statements_) != 0) statements_.clear();
    if (!scopeFunction_ && !scope_.empty()) {
        std::vector<const DuSymbol*> functions;
        DuCurrentModel().SymbolsByName(scope_, DuSymbolFilterForKind(kFunctionKind), functions);
        // Only a single match can serve as the scope. With none or several a warning is logged and
        // the statements stay unfiltered.
        if (functions.size() == 1)
            scopeFunction_ = functions.front();
        else
            Log(2, DeFormatText(functions.empty() ? kDeUleScopeNotFound : kDeUleScopeAmbiguous, {scope_}));
    }
    if (scopeFunction_) {
        std::vector<DuStatementPtr> kept;
        for (DuStatementPtr& statement : statements_)
            if (statement->FunctionSymbol() == scopeFunction_->GetPaSymbol()) kept.push_back(std::move(statement));
        statements_ = std::move(kept);
    }
    // Must run before SettleOnOneRange, which may clear or replace the statements whose ranges are
    // examined here.
    SnapColumn(debugName);
    SettleOnOneRange(debugName);
    resolved_ = true;
}

void DkSourceUleImpl::SnapColumn(const std::string& debugName) {
    for (const DuStatementPtr& statement : statements_) {
        const DiSourceRange range = FirstRange(*statement.Get());
        // Skips statements without source, those from another file and those whose range already
        // covers the position. The first one left moves the position, and the rest are not looked
        // at.
        if (range.IsNone() || FileOf(range.Start()) != debugName || Contains(range, position_)) continue;
        const DiSourcePosition start = range.Start(), end = range.End();
        // With a range from 12.5 to 12.20, a position of 12.30 moves to the end, 12.20, while 12.1
        // moves to the start, 12.5.
        const bool afterEnd = position_.Line() == end.Line() && position_.Column() > end.Column();
        const DiSourcePosition to = afterEnd ? end : start;
        position_ = DuSourceLocation(position_.FileName(), to.Line(), to.Column());
        return;
    }
}

void DkSourceUleImpl::SettleOnOneRange(const std::string& debugName) {
    if (statements_.empty()) return;
    std::vector<DiSourceRange> taken;
    for (const DuStatementPtr& statement : statements_) {
        // The last statement that starts where this one does and stands for source: an inlined
        // call starts the code of another function.
        DuStatementPtr chosen = StatementKindTaken(statement->Kind()) ? statement : DuStatementPtr();
        DuStatementPtr next = statement->Next();
        // The guard bounds the walk should many statements share one address.
        for (int guard = 0; next && next->Location() == statement->Location() && guard < 1000; ++guard) {
            // This test has to come before StatementKindTaken, which would accept the inlined
            // call.
            if (next->Kind() == kInlinedCall) break;
            if (StatementKindTaken(next->Kind())) chosen = next;
            next = next->Next();
        }
        if (chosen) taken.push_back(FirstRange(*chosen.Get()));
    }
    for (const DiSourceRange& range : taken)
        if (!(range == taken.front())) {
            // Statements standing for different source ranges make the position ambiguous, so all
            // are dropped and GetLocations returns nothing.
            statements_.clear();
            return;
        }
    if (taken.empty() || taken.front().IsNone()) return;
    const DiSourcePosition start = taken.front().Start();
    position_ = DuSourceLocation(position_.FileName(), start.Line(), start.Column());
    // The lookup is repeated at the start of the common range, so the statements belong to the
    // position now shown and not to the one asked for.
    if (StatementsAtSource(DuSourceLocation(debugName, start.Line(), start.Column()), statements_) != 0) statements_.clear();
}

std::vector<DcLocation> DkSourceUleImpl::GetLocations(bool) {
    Resolve();
    std::vector<DcLocation> locations;
    for (const DuStatementPtr& statement : statements_) locations.push_back(statement->Location());
    return locations;
}

const DeOperator* DkExpressionUleImpl::Tree() {
    // Once parsed the tree is kept; until then each call parses again, in the context current at
    // that time. The parser's message is not reported here.
    if (tree_) return tree_.get();
    DeOperatorPtr tree;
    char error[512] = {};
    if (DeParseExpression(Trimmed(Text()), tree, DuContext::Current(), false, error, sizeof error) == 0)
        tree_ = std::shared_ptr<const DeOperator>(std::move(tree));
    return tree_.get();
}

std::uint16_t DkExpressionUleImpl::ValueNow(DeValue& out) {
    const DeOperator* tree = Tree();
    // 0xffff stands for text that still does not parse; other nonzero results come from the
    // evaluation. `out` and value_ change only on success.
    if (!tree) return 0xffff;
    char buffer[512] = {};
    DeValue value;
    const std::uint16_t status = DeEvaluateTree(*tree, value, DuContext::Current(), false, buffer, sizeof buffer, false, false);
    if (status != 0) return status;
    value_ = value;
    out = value;
    return 0;
}

// Evaluates the expression and converts the value to a location. `error` is filled only when the
// evaluation reports a failure; with no tree, or a value that gives no location, it stays empty.
// Callers must be ready for DeExprException as well.
bool DkExpressionUleImpl::Place(DcLocation& location, std::uint64_t& size, std::string& error) {
    const DeOperator* tree = Tree();
    if (!tree) return false;
    char buffer[512] = {};
    DeValue value;
    const std::uint16_t status =
        DeEvaluateTree(*tree, value, DuContext::Current(), false, buffer, sizeof buffer, false, false);
    if (status != 0) {
        error = buffer;
        return false;
    }
    // Stored before the conversion, so the value is kept even when it names no place.
    value_ = value;
    if (!value.ToLocation(location, size, zoneGiven_, zone_, pointerKind_)) return false;
    // A place of no data size (a function's code) still covers the unit it starts at.
    if (size == 0) size = 1;
    return true;
}

std::vector<DcLocation> DkExpressionUleImpl::GetLocations(bool lookup) {
    DcLocation location;
    std::uint64_t size = 0;
    std::string error;
    try {
        if (Place(location, size, error)) return {location};
    } catch (const DeExprException&) {
    }
    const std::string name = Trimmed(Text(), " \t");
    if (!name.empty()) {
        const DuContext& context = DuContext::Current();
        // The expression named no place, so the whole text is tried as a symbol: first an
        // assembler label, then an assembler variable, then a function.
        const DuSymbol* symbol = FindAsmLabel(name, context, lookup);
        if (!symbol) symbol = FindAsmVariable(name, context, lookup);
        if (!symbol) symbol = FindFunction(name, context, 2, lookup);
        if (symbol && symbol->GetLocationIn(&context, location)) return {location};
    }
    // The evaluation error is held back until the symbol lookup has failed too, so a name found
    // there causes no message.
    if (!error.empty()) Log(3, error);
    return {};
}

std::uint32_t DkExpressionUleImpl::Size() {
    // A size written after '@' wins over the evaluated one. If neither can be had the result is 1,
    // so it is not 0 for want of a place.
    if (StoredSize() != 0) return StoredSize();
    DcLocation location;
    std::uint64_t size = 0;
    std::string error;
    try {
        if (Place(location, size, error)) return static_cast<std::uint32_t>(size);
    } catch (const DeExprException&) {
    }
    return 1;
}

// Refreshes value_ through Place and returns the size of the place. Unlike Size() it ignores a
// stored size and returns 0 on failure, which Place does not give for a found place of no size,
// since it raises that to 1.
std::uint32_t DkExpressionUleImpl::Evaluate() {
    DcLocation location;
    std::uint64_t size = 0;
    std::string error;
    try {
        if (Place(location, size, error)) return static_cast<std::uint32_t>(size);
    } catch (const DeExprException&) {
    }
    return 0;
}
