/*
 * Measures stack use by filling: when enabled, the stacks are filled with kFill at the start and
 * at a reset, and after a stop the untouched fill is counted. OnNotify drives the work: it
 * computes usage and stack-pointer positions, then compares them with the settings and logs
 * warnings. The public methods read what Impl last computed and may run on another thread, so new
 * results are built outside the mutex and moved in under it. Instance has to come first, because
 * it creates the object and subscribes it. An optional trigger breakpoint holds back the pointer
 * tracking until the program reaches it.
 */
#include "debugger/plugins/stack/StackData.h"

#include <atomic>
#include <iostream>
#include <mutex>

#include "ToolUtil/general/GeEvent.h"
#include "common/resources/ResFormat.h"
#include "debugger/kit/DkBreakpoint.h"
#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkExecutor.h"
#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkNotify.h"
#include "debugger/kit/DkUle.h"
#include "debugger/plugins/stack/StackSettings.h"
#include "debugger/plugins/stack/StackTexts.h"

namespace {

// The kernel's notifications this analysis follows.
constexpr std::uint32_t kStopped = 0;
constexpr std::uint32_t kReset = 2;
constexpr std::uint32_t kRefresh = 3;
constexpr std::uint32_t kFlush = 15;

// Function-local statics are made on first use, so the instance and the box do not depend on the
// order in which translation units are initialized.
std::unique_ptr<StackData>& Holder() {
    static std::unique_ptr<StackData> instance;
    return instance;
}

StackData::MessageBox& Box() {
    static StackData::MessageBox box;
    return box;
}

void ShowBox(const std::string& caption, const std::string& text) {
    if (Box())
        Box()(caption, text);
    else
        std::cerr << caption << ": " << text << '\n';
}

// How far the stack pointer's legal range lies from the stack's own bounds.
std::int64_t SpShift(std::uint32_t kind) {
    // With bounds 0x100 and 0x200, kind 7 allows a pointer from 0xFC to 0x1FC. StackRows.cpp has
    // an equal table; the two must agree, or window and warnings would judge the same pointer
    // differently.
    switch (kind) {
        case 1:
        case 2:
        case 4: return -1;
        case 5: return -2;
        case 6: return -3;
        case 7: return -4;
        default: return 0;
    }
}

}  // namespace

// Every result has one entry per stack in list order.
struct Results {
    std::vector<double> usage;
    std::vector<std::uint32_t> used;
    // From 0 at the empty end to 1 at the full end; -1 marks a pointer outside its range.
    std::vector<double> spFraction;
    std::vector<DcLocation> sp;
};

// One object plays three parts: it receives the kernel's notifications, is itself the trigger
// breakpoint, and hears of changed settings.
struct StackData::Impl : DkNotifySubscriber, DkBreakpoint, GeEvent<StackSettingsEvent>::Handler {
    Impl() : DkNotifySubscriber(kDkSubscribeLater) {}

    void Start() {
        const StackSettings& settings = StackSettings::Instance();
        active = settings.Enabled;
        spValid = true;
        if (settings.UseTrigger) {
            spValid = false;
            SetTrigger();
        }
        // The list comes first because FillStacks and ResetSp size their results by it.
        // Subscribing comes last, so that a notification finds these results ready.
        DkGetStacks(stacks);
        if (active) FillStacks();
        ResetSp();
        Subscribe();
    }
    ~Impl() override { Unsubscribe(); }

    void OnNotify(std::uint32_t code) override {
        const StackSettings& settings = StackSettings::Instance();
        if (code == kReset) {
            if (settings.Enabled) {
                // While the fill is under way, GetUsage answers -1 instead of figures from the
                // previous run.
                active = false;
                FillStacks();
                active = true;
            }
            ResetSp();
            spValid = true;
            if (settings.UseTrigger) {
                spValid = false;
                SetTrigger();
            }
            return;
        }
        if (code != kStopped && code != kRefresh && code != kFlush) return;
        // A refresh or flush during a run keeps the last results; memory and pointers are read
        // from a halted target.
        if (DkIsTargetExecuting()) return;
        if (fired && IsSet()) Remove();  // the trigger's own removal may have been refused while running
        if (active) ComputeUsage();
        if (spValid) ComputeSp();
        // Only a stop warns. A refresh or flush recomputes the same state and would log the same
        // lines again.
        if (code == kStopped) CheckWarnings();
    }

    // The trigger: reached once per reset, it starts the stack-pointer tracking and lets the
    // program run on.
    int Execute() override {
        fired = true;
        Remove();
        spValid = true;
        return 0;
    }

    void HandleEvent(const StackSettingsEvent&) override {
        const StackSettings& settings = StackSettings::Instance();
        // Switching the analysis on has no immediate effect: without a fresh fill old contents
        // would count as used, and filling now would destroy live stack data. Hence active waits
        // for the reset.
        if (!settings.Enabled)
            active = false;
        else if (!active)
            DkLogError(kStackStartsAtReset);
        // Without a trigger there is nothing to wait for. Switching the trigger on, in contrast,
        // sets no breakpoint here; the next reset does that.
        if (!settings.UseTrigger) {
            if (IsSet()) Remove();
            spValid = true;
        }
    }

    void SetTrigger() {
        if (IsSet()) Remove();
        // A value left over from the last run would make OnNotify remove the new breakpoint at the
        // next stop.
        fired = false;
        const std::string& name = StackSettings::Instance().TriggerName;
        const DkUle ule = DkUle::FromText(name, false);
        // Only the first location is used. An unknown name or a failing call ends in the message
        // below, and spValid stays false as the caller left it.
        const std::vector<DcLocation> locations = ule.GetHandle() ? ule.GetLocations(true) : std::vector<DcLocation>();
        if (!locations.empty() && SetLocation(locations.front()) == 0 && SetKind(1) == 0) {
            SetName(kStackTriggerDescription);
            if (Set() == 0) return;
        }
        ShowBox(kStackCaption, ResFormatStr(ResFormat(kStackTriggerMissing) % name));
    }

    void FillStacks() {
        const DkContext global = DkContext::GetGlobalContext();
        for (const DkStackInfo& stack : stacks) {
            const std::uint32_t size = SizeOf(stack);
            if (size == 0) continue;
            const std::vector<std::uint8_t> fill(size, kFill);
            DkWriteMemory8In(global, stack.start, size, fill.data());
        }
        // Stacks skipped above get an entry too, so that an index means the same stack in every
        // list.
        std::lock_guard lock(mutex);
        results.usage.assign(stacks.size(), 0.0);
        results.used.assign(stacks.size(), 0);
    }

    // The bytes of the stack the program has used: from the first byte that is not the fill,
    // seen from the far end.
    std::uint32_t Used(const DkStackInfo& stack, std::uint32_t size) const {
        // The far end is the low one if the stack descends, else the high one. In 64 bytes, a
        // first changed byte at offset 40 of a descending stack gives 64 - 40 = 24 used; a last
        // changed byte at offset 23 of an ascending one gives 23 + 1 = 24.
        const bool descending = IsDescendingStack(stack.kind);
        const DkContext global = DkContext::GetGlobalContext();
        std::vector<std::uint8_t> bytes(size, 0);  // an unreadable chunk counts as used
        // Starting at the far end lets the search stop at the first changed byte, so a nearly full
        // stack needs few reads.
        for (const Chunk& chunk : ReadOrder(size, descending)) {
            DkReadMemory8In(global, stack.start + chunk.offset, chunk.length, bytes.data() + chunk.offset);
            if (descending) {
                for (std::uint32_t i = chunk.offset; i < chunk.offset + chunk.length; ++i)
                    if (bytes[i] != kFill) return size - i;
            } else {
                for (std::uint32_t i = chunk.offset + chunk.length; i-- > chunk.offset;)
                    if (bytes[i] != kFill) return i + 1;
            }
        }
        return 0;
    }

    void ComputeUsage() {
        std::vector<double> usage(stacks.size(), 0.0);
        std::vector<std::uint32_t> used(stacks.size(), 0);
        for (size_t i = 0; i < stacks.size(); ++i) {
            const std::uint32_t size = SizeOf(stacks[i]);
            if (size == 0) continue;
            used[i] = Used(stacks[i], size);
            // 24 used bytes of 64 give 1 - 40/64 = 0.375.
            usage[i] = 1.0 - static_cast<double>(size - used[i]) / size;
        }
        std::lock_guard lock(mutex);
        results.usage = std::move(usage);
        results.used = std::move(used);
    }

    void ComputeSp() {
        std::vector<double> fractions(stacks.size(), 0.0);
        std::vector<DcLocation> locations(stacks.size());
        const DkContext global = DkContext::GetGlobalContext();
        for (size_t i = 0; i < stacks.size(); ++i) {
            const DkStackInfo& stack = stacks[i];
            const std::uint32_t size = SizeOf(stack);
            DcLocation sp;
            // Such a stack keeps fraction 0 and an empty location, so CheckWarnings reports
            // nothing for it.
            if (size == 0 || DkReadStackPointer(stack.stackPointer, sp, global) != 0) continue;
            locations[i] = sp;
            const std::int64_t shift = SpShift(stack.kind);
            const std::int64_t position = static_cast<std::int64_t>(sp.GetAddress());
            // The arithmetic is signed because lo drops below zero for a stack at address 0 with a
            // negative shift. For kind 1 from 0x100 to 0x200, lo is 0xFF and hi 0x1FF: a pointer
            // at 0x1FF gives 0, one at 0x17F gives 128/256 = 0.5.
            const std::int64_t lo = static_cast<std::int64_t>(stack.start.GetAddress()) + shift;
            const std::int64_t hi = static_cast<std::int64_t>(stack.end.GetAddress()) + shift;
            if (sp.GetZone().GetId() != stack.start.GetZone().GetId() || position < lo || position > hi)
                fractions[i] = -1.0;
            else if (IsDescendingStack(stack.kind))
                fractions[i] = static_cast<double>(hi - position) / size;
            else
                fractions[i] = static_cast<double>(position - lo) / size;
        }
        std::lock_guard lock(mutex);
        results.spFraction = std::move(fractions);
        results.sp = std::move(locations);
    }

    void ResetSp() {
        std::lock_guard lock(mutex);
        results.spFraction.assign(stacks.size(), 0.0);
        results.sp.assign(stacks.size(), DcLocation());
    }

    void CheckWarnings() {
        const StackSettings& settings = StackSettings::Instance();
        Results now;
        {
            std::lock_guard lock(mutex);
            // The copy frees the lock before anything is logged or shown; a box that called back
            // into GetUsage would otherwise block on this mutex.
            now = results;
        }
        bool warned = false;
        if (active && settings.OverflowWarningsEnabled) {
            const std::uint32_t threshold = settings.WarningThreshold;
            for (size_t i = 0; i < stacks.size() && i < now.usage.size(); ++i) {
                // Usage exactly at the threshold passes: 0.75 against 75 gives no warning.
                if (now.usage[i] * 100 <= threshold) continue;
                DkLogWarning(ResFormatStr(ResFormat(kStackOverThreshold) % stacks[i].name %
                                          static_cast<int>(now.usage[i] * 100) % now.used[i] %
                                          static_cast<std::uint64_t>(SizeOf(stacks[i])) % threshold)
                                 .c_str());
                warned = true;
            }
        }
        if (spValid && settings.SpWarningsEnabled) {
            for (size_t i = 0; i < stacks.size() && i < now.spFraction.size(); ++i) {
                if (SizeOf(stacks[i]) == 0 || (now.spFraction[i] >= 0 && now.spFraction[i] <= 1)) continue;
                DkLogWarning(ResFormatStr(ResFormat(kStackPointerOutside) % stacks[i].name % now.sp[i].ToString() %
                                          stacks[i].start.ToString() % stacks[i].end.ToString())
                                 .c_str());
                warned = true;
            }
        }
        // One box stands for all warnings of this stop; the log has the details.
        if (warned && settings.WarnHow == 1) ShowBox(kStackCaption, kStackWarningsLogged);
    }

    // Filled once in Start, before subscribing, and unchanged afterwards, so it is read without
    // the mutex.
    std::vector<DkStackInfo> stacks;
    std::atomic<bool> active{false};
    std::atomic<bool> spValid{true};
    std::atomic<bool> fired{false};
    mutable std::mutex mutex;
    Results results;
};

StackData::StackData() : impl_(std::make_unique<Impl>()) {}
StackData::~StackData() = default;

StackData& StackData::Instance() {
    std::unique_ptr<StackData>& instance = Holder();
    if (!instance) {
        // The holder owns the object before Start runs, so a call to Instance from within Start
        // finds it and does not make a second one.
        instance.reset(new StackData());
        instance->impl_->Start();
    }
    return *instance;
}

void StackData::Destroy() { Holder().reset(); }
void StackData::SetMessageBox(MessageBox box) { Box() = std::move(box); }

bool StackData::IsActive() const { return impl_->active; }
bool StackData::IsSpValid() const { return impl_->spValid; }

double StackData::GetUsage(int stack) const {
    if (!impl_->active || stack < 0) return -1.0;
    std::lock_guard lock(impl_->mutex);
    return static_cast<size_t>(stack) < impl_->results.usage.size() ? impl_->results.usage[stack] : -1.0;
}

double StackData::GetSpPosition(int stack) const {
    if (stack < 0) return -1.0;
    std::lock_guard lock(impl_->mutex);
    return static_cast<size_t>(stack) < impl_->results.spFraction.size() ? impl_->results.spFraction[stack] : -1.0;
}

void StackData::GetStackInfo(int stack, StackInfo& info) const {
    // A number out of range leaves info as the caller passed it.
    if (stack < 0 || static_cast<size_t>(stack) >= impl_->stacks.size()) return;
    const DkStackInfo& s = impl_->stacks[stack];
    info.start = s.start;
    info.end = s.end;
    // The pointer is read from the target at this moment, while used comes from the last
    // computation.
    DkReadStackPointer(s.stackPointer, info.stackPointer, DkContext::GetGlobalContext());
    std::lock_guard lock(impl_->mutex);
    info.used = impl_->active && static_cast<size_t>(stack) < impl_->results.used.size() ? impl_->results.used[stack] : 0;
}

int StackData::GetStacks(std::vector<DkStackInfo>& out) const {
    out = impl_->stacks;
    return static_cast<int>(out.size());
}

std::vector<StackData::Chunk> StackData::ReadOrder(std::uint32_t size, bool descending) {
    // Stacks under 32 bytes are split less or not at all. 70 bytes make chunks of 19, 17, 17 and
    // 17: at offsets 0, 19, 36 and 53 when descending, at 51, 34, 17 and 0 when ascending.
    const std::uint32_t count = size < 16 ? 1 : size < 32 ? 2 : 4;
    const std::uint32_t length = size / count;
    std::vector<Chunk> order;
    std::uint32_t low = 0, high = size;
    for (std::uint32_t n = 0; n < count; ++n) {
        const std::uint32_t part = n == 0 ? length + size % count : length;
        if (descending) {
            order.push_back({low, part});
            low += part;
        } else {
            high -= part;
            order.push_back({high, part});
        }
    }
    return order;
}

std::uint32_t StackData::SizeOf(const DkStackInfo& stack) {
    // An end at or below the start would give an enormous size, and filling it would overwrite
    // memory far beyond the stack.
    if (!stack.valid || stack.start.GetZone().GetId() != stack.end.GetZone().GetId()) return 0;
    if (stack.end.GetAddress() <= stack.start.GetAddress()) return 0;
    const std::uint64_t size = stack.end.GetAddress() - stack.start.GetAddress();
    // Sizes are kept in 32 bits; a larger one becomes 0, which skips the stack, rather than being
    // cut to a wrong length.
    return size > 0xffffffffu ? 0 : static_cast<std::uint32_t>(size);
}
