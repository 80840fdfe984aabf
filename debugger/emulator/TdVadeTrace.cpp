/*
 * Serves trace lines to a window from either the pod's circular memory or the list kept by the
 * last trace run. SetView only records a request, and the next Poll carries it out, so the view
 * changes between polls and not in the middle of one. PollChanges wraps Poll and turns its answer
 * into reload or changed. Lines read from the pod are cached by index, so the cache must be
 * emptied whenever an index may come to mean another record.
 */
#include "debugger/emulator/TdVadeTrace.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr std::uint32_t kTraceRecords = 0x8000;
constexpr std::uint32_t kCodeZone = 2;

// The tab-separated field `n` of a line.
std::string Field(const std::string& text, int n) {
    // Fields count from 0, and a line with too few tabs gives an empty string: field 1 of "7FFF\t"
    // is empty.
    std::size_t begin = 0;
    for (int i = 0; i < n; ++i) {
        begin = text.find('\t', begin);
        if (begin == std::string::npos) return {};
        ++begin;
    }
    const std::size_t end = text.find('\t', begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

}  // namespace

TdVadeTrace::TdVadeTrace(EmulatorFeatures& features, EmulatorLink& link, std::recursive_mutex& access,
                         CodeReader readCode, std::function<void()> refresh)
    : features_(features), link_(link), access_(access), readCode_(std::move(readCode)), refresh_(std::move(refresh)) {}

// Polls the lock every millisecond with no time limit. The mutex is recursive, so a thread that
// already holds it passes at once; the returned lock keeps it until the caller's scope ends.
std::unique_lock<std::recursive_mutex> TdVadeTrace::ClaimAccess() {
    std::unique_lock<std::recursive_mutex> lock(access_, std::try_to_lock);
    while (!lock.owns_lock()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.try_lock();
    }
    return lock;
}

std::uint32_t TdVadeTrace::Unread() {
    const std::uint32_t write = features_.WritePosition(), read = features_.ReadPosition();
    // Unsigned subtraction: a write position below the read position wraps to a huge number and
    // takes the overflow path too. With write 40000 and read 100, 39900 exceeds 32768, so the read
    // position becomes 7231, the slot just before write's own slot 7232, and a full memory is
    // reported.
    const std::uint32_t unread = write - read;
    if (unread <= kTraceRecords) return unread;
    features_.SetReadPosition(static_cast<std::uint16_t>((write + kTraceRecords - 1) % kTraceRecords));
    return kTraceRecords;
}

std::uint32_t TdVadeTrace::GetRecordCount() {
    return view_ == kBufferView ? Unread() : static_cast<std::uint32_t>(features_.History().size());
}

bool TdVadeTrace::GetRecord(std::uint32_t index, dkit::DcLocation* location, std::vector<std::string>* cells,
                            bool* notAnInstruction) {
    auto lock = ClaimAccess();
    if (view_ == kBufferView) {
        if (index >= Unread()) return false;
        auto it = cache_.find(index);
        if (it == cache_.end()) {
            // Index 0 maps to record 7FFF, index 1 to record 0000 and so on round the ring; adding
            // the size before the subtraction keeps index 0 from going negative.
            const std::uint16_t record = static_cast<std::uint16_t>((index + kTraceRecords - 1) % kTraceRecords);
            std::uint16_t address = 0;
            if (!features_.TraceRecord(record, address)) return false;
            char text[16];
            std::snprintf(text, sizeof text, "%04X\t", record);
            it = cache_.emplace(index, Line{true, address, text}).first;
        }
        if (notAnInstruction) *notAnInstruction = false;
        if (location) *location = dkit::DcLocation(kCodeZone, it->second.start);
        if (cells) cells->push_back("0x" + Field(it->second.text, 0));
        return true;
    }
    const std::vector<EmuTraceEntry>& history = features_.History();
    if (index >= history.size()) return false;
    const EmuTraceEntry& entry = history[index];
    const std::string text = entry.text + "\t\t\t\t\t";
    if (notAnInstruction) *notAnInstruction = !entry.instructionStart;
    if (location) *location = dkit::DcLocation(kCodeZone, entry.start);
    if (cells) {
        cells->push_back("0x" + Field(text, 0));
        // Fields 5 to 12 fill the eight extra columns of GetColumns in the same order, so the two
        // lists and their simple_ test must change together.
        if (!simple_)
            for (int n = 5; n <= 12; ++n) cells->push_back(Field(text, n));
    }
    return true;
}

std::uint32_t TdVadeTrace::GetColumns(std::vector<DbuTraceColumn>& columns) {
    columns.push_back({"Buffer Addr", 90, false});
    if (!simple_ && view_ == kRunView) {
        for (const DbuTraceColumn& c : {DbuTraceColumn{"Digital A", 90, false}, DbuTraceColumn{"Digital A", 80, false},
                                        DbuTraceColumn{"Digital B", 90, false}, DbuTraceColumn{"Digital B", 80, false},
                                        DbuTraceColumn{"Bank", 60, false}, DbuTraceColumn{"Page", 60, false},
                                        DbuTraceColumn{"Addr", 60, false}, DbuTraceColumn{"Data", 60, false}})
            columns.push_back(c);
    }
    return static_cast<std::uint32_t>(columns.size());
}

void TdVadeTrace::GetLayout(DbuTraceLayout& layout) {
    layout.disassemblyOptions = 16;
    layout.traceColumn = 1;
    layout.traceWidth = 400;
}

std::uint32_t TdVadeTrace::ClassifyRecord(std::uint32_t index) {
    dkit::DcLocation location;
    if (!GetRecord(index, &location, nullptr, nullptr)) return kDbuTraceNoRecord;
    std::uint8_t byte = 0;
    // The record gives only an address; the kind comes from the code byte read there now.
    // GetRecord has released the access lock by this point.
    if (!readCode_ || !readCode_(static_cast<std::uint16_t>(location.GetAddress()), byte)) return kDbuTraceNoRecord;
    switch (byte) {
    case 0x1F:
    case 0xD4:
    case 0xF4:
    case 0xF6: return kDbuTraceCall;
    case 0x2F:
    case 0xAF:
    case 0xBF: return kDbuTraceReturn;
    default: return kDbuTraceOther;
    }
}

int TdVadeTrace::Poll(std::uint32_t& added, std::uint32_t& first) {
    added = 0;
    first = 0;
    // A view change is handled before a reset, so if both are pending the reset waits for the next
    // poll. The zeroed baselines make the next buffer poll count from the start.
    if (viewChangePending_) {
        viewChangePending_ = false;
        view_ = requested_;
        cache_.clear();
        if (view_ == kRunView) return 1;
        first = static_cast<std::uint32_t>(features_.History().size());
        lastRead_ = lastWrite_ = lastCount_ = 0;
        return 0;
    }
    if (resetSeen_) {
        resetSeen_ = false;
        cache_.clear();
        if (view_ == kRunView) return 1;
        first = lastWrite_;
        lastRead_ = lastWrite_ = lastCount_ = 0;
        return 0;
    }
    if (view_ == kBufferView) {
        const std::uint32_t write = features_.WritePosition(), read = features_.ReadPosition();
        // Going from write 100 to 130 with the read position unchanged gives first 100 and added
        // 30. A write position that fell back, or a read position moved by Unread, makes the
        // cached indexes stale and forces a reload.
        const bool reload = write < lastWrite_ || read != lastRead_;
        if (!reload) added = write - lastWrite_;
        first = lastWrite_;
        lastWrite_ = write;
        lastRead_ = read;
        if (reload) cache_.clear();
        return reload ? 1 : 0;
    }
    if (features_.TakeNewData()) {
        first = lastCount_;
        lastCount_ = static_cast<std::uint32_t>(features_.History().size());
        // The whole new list counts as added, not the difference; PollChanges answers that with a
        // reload.
        added = lastCount_;
    }
    return 0;
}

// The pending flags are sampled before Poll because Poll clears them, and for the buffer view it
// returns 0 even on a restart.
std::uint32_t TdVadeTrace::PollChanges(std::uint32_t& added, std::uint32_t& dropped) {
    // The windows count their lines from the first: a change of view, a reset or a new trace
    // run's list is read again from the start.
    const bool restart = viewChangePending_ || resetSeen_;
    std::uint32_t first = 0;
    dropped = 0;
    if (Poll(added, first) != 0 || restart || (view_ == kRunView && added != 0)) return kDbuTracePollReload;
    return kDbuTracePollChanged;
}

void TdVadeTrace::SetView(View view) {
    // While a change is pending, even a request for the current view goes on, so that it replaces
    // the earlier request. The refresh comes last, so a poll it sets off already finds the
    // request.
    if (view == view_ && !viewChangePending_) return;
    simple_ = link_.IsRevivez();
    requested_ = view;
    viewChangePending_ = true;
    if (refresh_) refresh_();
}
