/*
 * Builds the coverage model from the debug information and fills in what has run from the driver's
 * marks. Attach supplies the metadata id that switching, clearing and mark reading depend on; Load
 * then gathers modules, functions and statements, and UpdateExecuted may run as often as wanted to
 * add newly marked statements. Executed counts only grow until ClearExecuted or Load resets them,
 * which lets finished parts be skipped. The by-file index points into the module list, so Load
 * rebuilds both together.
 */
#include "debugger/plugins/covermap/CpCovermapData.h"

#include <algorithm>

#include "common/resources/ResFormat.h"
#include "common/shellkit/IfArgVars.h"
#include "common/shellkit/IfLanguage.h"
#include "debugger/kit/DkKit.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkNotify.h"
#include "debugger/kit/DkSymbol.h"
#include "debugger/plugins/covermap/CpTexts.h"

namespace {

constexpr const char* kCoverageName = "norvik_code_coverage";

// The statements the coverage counts: the kinds that stand for source the program runs.
bool IsCounted(std::uint32_t kind) { return kind == 1 || kind == 2 || kind == 11; }

std::string StatementText(const DkSourcePosition& start, const DkSourcePosition& end, std::uint64_t address) {
    if (start.GetLine() == end.GetLine())
        return ResFormatStr(ResFormat(kCpStatementOnLine) % start.GetColumn() % end.GetColumn() % start.GetLine() %
                            address);
    return ResFormatStr(ResFormat(kCpStatementOverLines) % start.GetColumn() % start.GetLine() % end.GetColumn() %
                        end.GetLine() % address);
}

std::string ProjectName() {
    std::string name = "$PROJ_FNAME$", failed;
    if (!IfExpandSingleArgVars(name, false, failed)) return kCpNoProject;
    // Only what follows the last dot is cut: "demo.v2.prj" gives "demo.v2", and a name without a
    // dot is kept whole.
    const size_t dot = IfMbRFind(name, '.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

CpCovermapData& CpCovermapData::Instance() {
    // The constructor is protected: a local subclass lets the static build it.
    struct Made : CpCovermapData {};
    static Made instance;
    return instance;
}

bool CpCovermapData::Attach() {
    id_ = DkKernel::FindMetaData(kCoverageName);
    return id_ != 0;
}

bool CpCovermapData::IsEnabled() const { return id_ != 0 && DkKernel::IsMetaDataEnabled(id_); }

// Asking for the state the driver is already in succeeds without a call to change it and without a
// log line; the message is logged only after the kernel has accepted a real change.
bool CpCovermapData::SetEnabled(bool on) {
    const bool enabled = IsEnabled();
    if (on && enabled) return true;
    if (!on && (id_ == 0 || !enabled)) return true;
    if (DkKernel::EnableMetaData(id_, on) != 0) return false;
    DkLogMessage(on ? kCpCoverageOn : kCpCoverageOff);
    return true;
}

bool CpCovermapData::Clear() {
    if (id_ == 0) return false;
    // The status is kept across the flush, so clients are told to refresh even when the kernel
    // refuses to clear, and the caller still learns of the refusal.
    const std::uint16_t status = DkKernel::ClearMetaData(id_);
    DkFlushNotifications();
    return status == 0;
}

void CpCovermapData::Load() {
    executed = 0;
    total = 0;
    modules_.clear();
    files_.clear();
    name = ProjectName();

    std::vector<DkFunctionSymbol> symbols;
    DkGetFunctionSymbols(symbols);
    // Maps a module name to a position, not a pointer, because modules_ reallocates as it grows;
    // the positions hold only until the sort below.
    std::map<std::string, size_t> moduleIndex;
    for (const DkFunctionSymbol& symbol : symbols) {
        DcLocation location;
        if (!symbol.GetLocation(location)) continue;
        std::vector<DkStatementRef> found;
        if (DkStatement::FindAtLocation(location, found) == 0xffff || found.empty()) continue;
        DkStatement statement(found.front());
        DkSourceRange range;
        if (statement.IsEmpty() || !statement.GetSourceRange(range)) continue;

        auto [entry, added] = moduleIndex.try_emplace(symbol.GetModuleName(), modules_.size());
        if (added) {
            modules_.emplace_back();
            modules_.back().name = entry->first;
        }
        CpModuleRecord& module = modules_[entry->second];
        CpFunctionRecord function;
        function.name = symbol.GetName();
        // Taken from the first statement whatever its kind, so it can differ from the start of the
        // first counted statement.
        function.start = range.GetStart();
        for (; !statement.IsEmpty(); statement = statement.GetNext()) {
            DkSourceRange own;
            if (!IsCounted(statement.GetKind()) || !statement.GetSourceRange(own)) continue;
            CpStatementRecord record;
            record.total = 1;
            record.location = statement.GetLocation();
            record.start = own.GetStart();
            record.end = own.GetEnd();
            record.name = StatementText(record.start, record.end, record.location.GetAddress());
            function.statements.push_back(std::move(record));
            ++function.total;
            ++module.total;
            ++total;
        }
        // A function with no counted statement is dropped, though its module entry stays; a module
        // left with 0 of 0 counts as complete.
        if (!function.statements.empty()) module.functions.push_back(std::move(function));
    }

    std::sort(modules_.begin(), modules_.end(),
              [](const CpModuleRecord& a, const CpModuleRecord& b) { return a.name < b.name; });
    // files_ takes the addresses of functions, so it is filled only once the modules and this
    // module's functions are in their final order; sorting later would leave the pointers at other
    // functions.
    for (CpModuleRecord& module : modules_) {
        std::sort(module.functions.begin(), module.functions.end(),
                  [](const CpFunctionRecord& a, const CpFunctionRecord& b) { return a.name < b.name; });
        for (CpFunctionRecord& function : module.functions) files_[function.start.GetFile()].push_back(&function);
    }
}

void CpCovermapData::UpdateExecuted() {
    if (id_ == 0 || IsComplete()) return;
    // Asked once: whether the driver collects decides whether unmarked statements are read.
    const bool collecting = IsEnabled();
    executed = 0;
    for (CpModuleRecord& module : modules_) {
        // A complete module cannot gain anything, so its stored count is added whole; only
        // unfinished functions cost a driver read per unmarked statement.
        if (module.IsComplete()) {
            executed += module.executed;
            continue;
        }
        module.executed = 0;
        for (CpFunctionRecord& function : module.functions) {
            if (function.IsComplete()) {
                module.executed += function.executed;
                executed += function.executed;
                continue;
            }
            function.executed = 0;
            for (CpStatementRecord& statement : function.statements) {
                // A statement once seen to run is not read again, so turning collection off keeps
                // what is known: with 3 of 5 marked, the recount still gives 3.
                if (statement.executed == 0 && collecting) {
                    std::uint8_t mark = 0;
                    DkKernel::ReadMetaData(id_, statement.location.Record(), 1, &mark);
                    if (mark != 0) statement.executed = 1;
                }
                if (statement.executed != 0) {
                    ++function.executed;
                    ++module.executed;
                    ++executed;
                }
            }
        }
    }
}

void CpCovermapData::ClearExecuted() {
    executed = 0;
    for (CpModuleRecord& module : modules_) {
        module.executed = 0;
        for (CpFunctionRecord& function : module.functions) {
            function.executed = 0;
            for (CpStatementRecord& statement : function.statements) statement.executed = 0;
        }
    }
}

const std::vector<CpFunctionRecord*>* CpCovermapData::FunctionsOfFile(const std::string& file) {
    auto found = files_.find(file);
    if (found == files_.end()) return nullptr;
    // Sorted in place on each call; the returned list belongs to the model and is valid until the
    // next Load.
    std::sort(found->second.begin(), found->second.end(), [](const CpFunctionRecord* a, const CpFunctionRecord* b) {
        return a->start.GetLine() < b->start.GetLine();
    });
    return &found->second;
}
