/*
 * Records executed instructions and connects the active provider with the trace windows.
 * DbuAddTraceRecord evaluates the trace expressions on the spot and appends their texts with the
 * address; the provider later reads both by index. Registering, replacing or shutting down a
 * provider follows one order: windows off, provider changed, windows on again if there is one. The
 * expressions are loaded from the settings at registration and written back at shutdown.
 */
#include "debugger/driverlib/DbuTraceStore.h"

#include "debugger/driverlib/DbuSimpleTraceDataProvider.h"
#include "debugger/kit/DkValue.h"
#include "common/shellkit/IfPersistentStorage.h"

namespace {

constexpr const char* kStorage = "Debug";
constexpr const char* kSection = "TraceExpressions";

DbuTraceWindowHooks& WindowHooks() {
    // Built on first use, so hooks can be set during static initialisation of another source file.
    static DbuTraceWindowHooks hooks;
    return hooks;
}

std::string Key(const char* prefix, std::size_t n) { return prefix + std::to_string(n); }

// The expression's value as the trace shows it; "--" when it does not compile, evaluate or
// format (recording goes on).
std::string ValueText(const DbuTraceExpression& expression) {
    DkExpression compiled;
    DkValue value;
    std::string text;
    // Each step needs the one before it and answers 0 on success; the first failure skips the
    // rest.
    if (compiled.Compile(expression.text, false) != 0 || compiled.Evaluate(value, false) != 0 ||
        value.Format(text, expression.format, true) != 0)
        return "--";
    return text;
}

// Reads pairs Exp<n>/Fmt<n> from n = 0 up to the first that lacks either key.
std::vector<DbuTraceExpression> LoadExpressions(const IfPersistentStorage& storage) {
    std::vector<DbuTraceExpression> expressions;
    for (std::size_t n = 0;; ++n) {
        DbuTraceExpression expression;
        unsigned long format = 0;
        // With Exp0, Fmt0, Exp1, Exp2 and Fmt2 stored, the list ends at the missing Fmt1 and holds
        // one expression.
        if (!storage.Load(kSection, Key("Exp", n).c_str(), expression.text) ||
            !storage.Load(kSection, Key("Fmt", n).c_str(), format))
            return expressions;
        expression.format = static_cast<std::uint32_t>(format);
        expressions.push_back(std::move(expression));
    }
}

// The section is rewritten whole, so a shorter list leaves no stale keys.
void SaveExpressions(IfPersistentStorage& storage, const std::vector<DbuTraceExpression>& expressions) {
    storage.DeleteSection(kSection);
    for (std::size_t n = 0; n < expressions.size(); ++n) {
        storage.Store(kSection, Key("Exp", n).c_str(), expressions[n].text);
        storage.Store(kSection, Key("Fmt", n).c_str(), static_cast<unsigned long>(expressions[n].format));
    }
}

}  // namespace

DbuTraceStore& DbuTraceStore::Instance() {
    static DbuTraceStore store;
    return store;
}

DbuTraceStore::DbuTraceStore() = default;
// Defined here because deleting the provider needs its full type, which the header only declares.
DbuTraceStore::~DbuTraceStore() = default;

void DbuTraceStore::Init(std::size_t capacity) {
    // Both rings must get the same capacity: one index addresses a record in both, which works
    // only while they drop together.
    addresses_.Init(capacity);
    rows_.Init(capacity);
}

void DbuTraceStore::Append(std::uint32_t address, std::vector<std::string> row) {
    ++addedSincePoll_;
    // With 4 slots the rings hold 3 records: the fourth append drops one, droppedTotal_ becomes 1
    // and the oldest record left shows number 1. The second ring drops at the same moment, so its
    // answer is not needed.
    const std::uint32_t dropped = addresses_.Write(address);
    droppedSincePoll_ += dropped;
    droppedTotal_ += dropped;
    rows_.Write(std::move(row));
}

void DbuTraceStore::Clear() {
    // Must come before the rings are emptied, since RecordCount is 0 afterwards. The added counter
    // stays, so records both added and cleared between two polls appear in both figures.
    droppedSincePoll_ += RecordCount();
    addresses_.Clear();
    rows_.Clear();
    droppedTotal_ = 0;
}

void DbuTraceStore::TakeChanges(std::uint64_t& added, std::uint64_t& dropped) {
    added = addedSincePoll_;
    dropped = droppedSincePoll_;
    addedSincePoll_ = droppedSincePoll_ = 0;
}

void DbuTraceStore::SetProvider(std::unique_ptr<DbuTraceDataProvider> provider) { provider_ = std::move(provider); }

void DbuCreateSimpleTrace(std::uint32_t codeZone, std::size_t capacity) {
    DbuRegisterTraceProvider(std::make_unique<DbuSimpleTraceDataProvider>(codeZone, capacity));
}

void DbuRegisterTraceProvider(std::unique_ptr<DbuTraceDataProvider> provider) {
    DbuTraceStore& store = DbuTraceStore::Instance();
    // The windows were given a reference to the old provider, which SetProvider destroys, so they
    // have to go first.
    if (store.Provider() && WindowHooks().unregisterWindows) WindowHooks().unregisterWindows();
    store.SetProvider(std::move(provider));
    // Without the storage the expressions already in the store stay in use.
    if (const IfPersistentStorage* storage = IfPersistentStorage::GetStorage(kStorage))
        store.SetExpressions(LoadExpressions(*storage));
    // Comes after the expressions are loaded, because a provider may build its columns from them.
    if (store.Provider() && WindowHooks().registerWindows) WindowHooks().registerWindows(*store.Provider());
}

void DbuAddTraceRecord(std::uint32_t address) {
    DbuTraceStore& store = DbuTraceStore::Instance();
    DbuTraceDataProvider* provider = store.Provider();
    // Tested before anything is evaluated, so a disabled trace costs no expression evaluation per
    // instruction.
    if (!provider || !provider->IsEnabled()) return;
    std::vector<std::string> row;
    row.reserve(store.Expressions().size());
    // A failed expression still adds its "--", which keeps cell n of the row with expression n.
    for (const DbuTraceExpression& expression : store.Expressions()) row.push_back(ValueText(expression));
    store.Append(address, std::move(row));
}

void DbuClearTrace() {
    DbuTraceStore& store = DbuTraceStore::Instance();
    if (store.Provider()) store.Clear();
}

void DbuShutdownTrace() {
    DbuTraceStore& store = DbuTraceStore::Instance();
    // A second shutdown ends here and does not write the settings again.
    if (!store.Provider()) return;
    if (WindowHooks().unregisterWindows) WindowHooks().unregisterWindows();
    if (IfPersistentStorage* storage = IfPersistentStorage::GetStorage(kStorage))
        SaveExpressions(*storage, store.Expressions());
    store.SetProvider(nullptr);
}

std::string DbuFormatRecordNumber(std::uint64_t number) { return std::to_string(number); }

void DbuSetTraceWindowHooks(const DbuTraceWindowHooks& hooks) {
    DbuTraceStore& store = DbuTraceStore::Instance();
    // The old hooks must be called before they are overwritten, or the windows they registered
    // could no longer be removed.
    if (store.Provider() && WindowHooks().unregisterWindows) WindowHooks().unregisterWindows();
    WindowHooks() = hooks;
    // Serves windows that arrive after the provider; when the provider comes later,
    // DbuRegisterTraceProvider does this step.
    if (store.Provider() && hooks.registerWindows) hooks.registerWindows(*store.Provider());
}
