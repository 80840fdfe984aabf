#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debugger/driverlib/DbuTraceRing.h"

class DbuTraceDataProvider;

// An expression whose value every trace record keeps, with its display format: 0 default,
// 1 binary, 2 octal, 3 decimal, 4 hexadecimal, 5 char.
struct DbuTraceExpression {
    std::string text;
    std::uint32_t format = 0;
};

// The instruction trace of a driver module: the addresses of the executed instructions and the
// values of the trace expressions at each, in two rings that drop in step, with the counters the
// windows poll. One per module, living as long as the module; records are appended on the
// kernel's execution thread and read by the windows only while the target is stopped, which is
// what keeps the store consistent without a lock.
class DbuTraceStore {
public:
    static DbuTraceStore& Instance();

    // Both rings get `capacity` slots (they hold one record fewer).
    void Init(std::size_t capacity);
    void Append(std::uint32_t address, std::vector<std::string> row);
    // Every record counts as dropped; numbering starts again at 0.
    void Clear();
    std::uint32_t RecordCount() const { return static_cast<std::uint32_t>(addresses_.Count()); }
    std::uint32_t Address(std::uint32_t index) const { return addresses_.At(index); }
    const std::vector<std::string>& Row(std::uint32_t index) const { return rows_.At(index); }
    // The number a record shows: its index plus the records dropped since the last clear.
    std::uint64_t RecordNumber(std::uint32_t index) const { return index + droppedTotal_; }
    // The records added and dropped since the last call; both counters start again at 0.
    void TakeChanges(std::uint64_t& added, std::uint64_t& dropped);

    const std::vector<DbuTraceExpression>& Expressions() const { return expressions_; }
    void SetExpressions(std::vector<DbuTraceExpression> expressions) { expressions_ = std::move(expressions); }

    DbuTraceDataProvider* Provider() const { return provider_.get(); }
    void SetProvider(std::unique_ptr<DbuTraceDataProvider> provider);

private:
    DbuTraceStore();
    ~DbuTraceStore();

    DbuTraceRing<std::uint32_t> addresses_;
    DbuTraceRing<std::vector<std::string>> rows_;
    std::uint64_t addedSincePoll_ = 0;
    std::uint64_t droppedSincePoll_ = 0;
    std::uint64_t droppedTotal_ = 0;
    std::vector<DbuTraceExpression> expressions_;
    std::unique_ptr<DbuTraceDataProvider> provider_;
};

// The module's trace functions, as the drivers call them.
// A simple provider over the store with the code zone and capacity, registered.
void DbuCreateSimpleTrace(std::uint32_t codeZone, std::size_t capacity);
// Makes the provider the active one (the store owns it from now on) and loads the trace
// expressions from the session settings.
void DbuRegisterTraceProvider(std::unique_ptr<DbuTraceDataProvider> provider);
// Appends the record of an executed instruction when a provider is active and enabled.
void DbuAddTraceRecord(std::uint32_t address);
// Empties the store when a provider is active.
void DbuClearTrace();
// Saves the trace expressions and deletes the active provider.
void DbuShutdownTrace();
std::string DbuFormatRecordNumber(std::uint64_t number);

// The trace windows of a driver's GUI half: registered with the provider once both exist (the
// provider comes with the driver's set-up, the windows with the GUI module's start, in either
// order) and removed before the provider goes. The store lies below the windows, so they hand
// it these two functions; null functions end the hand-over.
struct DbuTraceWindowHooks {
    void (*registerWindows)(DbuTraceDataProvider& provider) = nullptr;
    void (*unregisterWindows)() = nullptr;
};
void DbuSetTraceWindowHooks(const DbuTraceWindowHooks& hooks);
