/*
 * Turns textual interrupt descriptions into request objects and plays timed orders for them
 * against the core. Create parses a line and binds the interrupt to its enable and pending bits in
 * simulated memory; the engine keeps orders for such objects as entries in three lists: scheduled,
 * pending and executing. Wake runs Tick, which withdraws stale requests, moves due entries to the
 * pending list, raises their bits and lets the core enter at most one. OnInterruptReturn ends
 * executing entries, which may then go back on the schedule. Orders wait behind ordersMutex_ until
 * TakeOrders adds them, and UpdateWake derives wakeAt from the lists.
 */
#include "debugger/simulator/engine/TdInterrupts.h"

#include <algorithm>
#include <atomic>
#include <sstream>

namespace {

// Shared by the whole process and atomic, so objects built on different threads, or from the same
// description, still get different serials. InterruptReturn relies on that to find other runs of
// one object.
std::atomic<std::uint32_t> interruptSerials{0};

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

// Returns an empty string on success, otherwise the message to show. The expected words are name,
// hexadecimal vector, IRQ0 to IRQ7, enable register and pending register. Fields are filled as
// they are parsed, so after an error the record holds whatever came before the faulty word.
std::string TdBasicInterruptFactory::ParseDescription(const TdInterruptContext& context, std::string& line,
                                                      TdInterruptRecord& out) {
    if (!context.interruptLine) return "No device description file selected. Interrupt simulation is unavailable.";
    const std::string e = "A syntax error has been found in an interrupt description";
    std::vector<std::string> words = Words(line);
    // A lone word is taken as a name to look up in the device description. The caller's line is
    // then replaced by the full entry, so the text kept afterwards is the complete description. A
    // blank line skips this and fails below at the name.
    if (words.size() == 1) {
        std::string entry;
        bool found = false;
        for (std::uint16_t n = 0; context.interruptLine(n, entry); ++n) {
            const std::vector<std::string> entryWords = Words(entry);
            if (!entryWords.empty() && entryWords[0] == words[0]) {
                found = true;
                break;
            }
        }
        if (!found)
            return line + " is not a valid interrupt name." + "\n\n" +
                   "Could not find a matching interrupt description in the selected device description file:\n" +
                   context.ddfPath + ".";
        line = entry;
        words = Words(line);
    }
    const std::string l = "\n\n" + line;
    const std::string f = "\n\nThe description was found in the selected device description file: " + context.ddfPath + ".";
    if (words.empty()) return e + " when extracting the name." + l + f;
    out.name = words[0];
    std::size_t used = 0;
    unsigned long vector = 0;
    // stoul throws when there is no hex digit or the number is too large; both end as used == 0
    // and so as a syntax error. "FA" gives 250.
    try {
        vector = words.size() > 1 ? std::stoul(words[1], &used, 16) : 0;
    } catch (...) {
        used = 0;
    }
    if (words.size() < 2 || used == 0) return e + " when extracting the vector number." + l + f;
    out.vector = static_cast<std::uint32_t>(vector);
    if (words.size() < 3 || words[2].size() < 4 || words[2].compare(0, 3, "IRQ") != 0 || words[2][3] < '0' ||
        words[2][3] > '7')
        return e + " when extracting the level:" + l + f;
    out.level = words[2][3] - '0';
    if (words.size() < 4) return e + ". The enable and pending registers must be defined." + l + f;
    TdState::PendingSource scratch;
    // Set before the lookup, so a record with an unknown register still carries the name. The
    // TdMaskInterrupt constructor looks it up again and leaves the bit unknown if that fails too.
    out.enableGiven = true;
    out.enableName = words[3];
    if (!context.lookupRegister || !context.lookupRegister(out.enableName, scratch))
        return e + "." + l + "\n\n" + out.enableName + " cannot be found in the used I/O register description file:" +
               context.sfrPath + "." + f;
    if (words.size() < 5) return e + ". The Pending register must be defined." + l + f;
    out.pendingGiven = true;
    out.pendingName = words[4];
    // HW names no register: the request then lives in the hardware pending zone, which the
    // constructor searches by interrupt name.
    if (out.pendingName != "HW" && !context.lookupRegister(out.pendingName, scratch))
        return e + "." + l + "\n\n" + out.pendingName + " cannot be found in the used I/O register description file:" +
               context.sfrPath + "." + f;
    if (words.size() > 5)
        return e + ":" + l + f + "\n\nThe pending register should be the last item for this description.";
    return {};
}

// Binds the interrupt to its bits in the simulated memory. A bit that can't be located stays
// unknown instead of failing: an unknown enable bit is not tested by Accept, and an unknown
// pending bit is replaced by internalPending_.
TdMaskInterrupt::TdMaskInterrupt(const TdInterruptRecord& record, std::string description, TdState& state,
                                 const TdInterruptContext& context)
    : state_(state), serial_(interruptSerials++), description_(std::move(description)), name_(record.name),
      vector_(record.vector), level_(record.level) {
    const auto resolve = [&](const std::string& name, Bit& bit) {
        TdState::PendingSource source;
        if (!context.lookupRegister || !context.lookupRegister(name, source)) return;
        bit = Bit{true, source.zone, source.address, source.mask};
    };
    if (record.enableGiven) resolve(record.enableName, enable_);
    if (record.pendingGiven) {
        std::uint64_t address = 0;
        if (record.pendingName == "HW") {
            if (state.FindHardwarePendingLocation(name_, address)) {
                pending_ = Bit{true, TdState::kHwPending, address, 1};
                hardware_ = true;
            }
        } else {
            resolve(record.pendingName, pending_);
        }
    }
}

// Always returns an object, even when parsing fails, so the caller has to look at error to learn
// whether the interrupt is usable. ParseDescription may expand line, and the expanded text becomes
// the description.
std::shared_ptr<TdMaskInterrupt> TdMaskInterrupt::Create(std::string line, TdState& state,
                                                         const TdInterruptContext& context, std::string& error) {
    // For a line of blanks only, find_first_not_of gives npos and the erase empties the whole
    // line.
    line.erase(0, line.find_first_not_of(" \t"));
    TdInterruptRecord record;
    error = TdBasicInterruptFactory::ParseDescription(context, line, record);
    return std::make_shared<TdMaskInterrupt>(record, line, state, context);
}

std::uint8_t TdMaskInterrupt::ReadByte(const Bit& bit) const {
    std::uint8_t byte = 0;
    state_.ReadMemory(bit.zone, bit.address, 1, &byte, nullptr);
    return byte;
}

void TdMaskInterrupt::WriteByte(const Bit& bit, std::uint8_t value) {
    state_.WriteMemory(bit.zone, bit.address, 1, &value, nullptr);
}

// Reads the byte, changes only the mask bits and writes it back, because other bits of the same
// register can belong to other functions.
void TdMaskInterrupt::SetPending(bool value) {
    if (!pending_.known) {
        internalPending_ = value;
        return;
    }
    const std::uint8_t byte = ReadByte(pending_);
    WriteByte(pending_, static_cast<std::uint8_t>(value ? byte | pending_.mask : byte & ~pending_.mask));
}

bool TdMaskInterrupt::IsPending() const {
    if (!pending_.known) return internalPending_;
    return (ReadByte(pending_) & pending_.mask) == pending_.mask;
}

// Enters the interrupt if the simulated enables allow it and returns whether it did. On refusal
// nothing is changed, so the request stays up and can be offered again on a later tick.
bool TdMaskInterrupt::Accept(TdCore& core) {
    if (enable_.known && (ReadByte(enable_) & enable_.mask) != enable_.mask) return false;
    const std::uint8_t* set1 = state_.Set1();
    if (state_.IsRcri()) {
        if (!(set1[TdState::kPp] & 0x04)) return false;
    } else {
        // The shift binds tighter than the mask: level 3 needs bit 3 of the register, so 0x08 lets
        // it through. Bit 0 of kSym must be set as well.
        if (!(set1[TdState::kImr] >> level_ & 1)) return false;
        if (!(set1[TdState::kSym] & 0x01)) return false;
    }
    core.EnterInterrupt(static_cast<std::uint16_t>(vector_), level_);
    // Only a hardware request or the internal flag is dropped on entry. A pending bit in a named
    // register stays set until the simulated program clears it, and Finish checks for that on
    // return.
    if (hardware_) WriteByte(pending_, 0);
    if (!pending_.known) internalPending_ = false;
    return true;
}

// Larger means earlier. The group weight differs by at least 4096 where it differs at all, which
// outweighs the level term (at most 52) and any one-byte vector; within equal weights, lower
// vectors score higher.
std::int32_t TdMaskInterrupt::GetPriority() const {
    static constexpr std::int32_t kWeights[8][3] = {
        {4096, 4096, 4096}, {4096, 16384, 8192}, {16384, 8192, 4096}, {8192, 16384, 4096},
        {8192, 4096, 16384}, {4096, 8192, 16384}, {16384, 4096, 8192}, {4096, 4096, 4096},
    };
    const std::uint8_t ipr = state_.Set1()[TdState::kIpr];
    // Bits 7, 4 and 1 form the row number. With 0x12 in the register the row is 3, which puts
    // levels 2 to 4 first; level 3 with vector 224 then scores 16384 + 28 - 224 + 255 = 16443.
    // Rows 0 and 7 prefer no group.
    const int i = 4 * (ipr >> 7 & 1) + 2 * (ipr >> 4 & 1) + (ipr >> 1 & 1);
    const int group = level_ <= 1 ? 0 : level_ <= 4 ? 1 : 2;
    const std::int32_t s = group == 0 ? 8 * level_ : 16 + 12 * (level_ - 2 * group);
    return kWeights[i][group] + s - static_cast<std::int32_t>(vector_) + 255;
}

// ---- the engine ---------------------------------------------------------------------------

TduInterruptHandler::TduInterruptHandler(TdCore& core, TdState& state, std::uint32_t seed)
    : core_(core), state_(state), random_(seed) {}

// A linear congruential step scaled to 0..99; a state whose low 31 bits are 0x40000000 gives 50.
// The sequence depends only on the seed and the number of draws, so adding or removing a call
// changes every later result of a run.
std::uint32_t TduInterruptHandler::Draw() {
    random_ = random_ * 1103515245u + 12345u;
    const double range = 100.0;
    auto r = static_cast<std::uint32_t>(static_cast<double>(random_ & 0x7FFFFFFF) / 2147483648.0 * range);
    if (r >= 100) r = 99;
    return r;
}

// At 100 the test passes without a draw and leaves the random sequence where it was; at 0 it can't
// pass, since no draw is below 0.
bool TduInterruptHandler::ProbabilityPasses(const Entry& e) { return e.probability >= 100 || Draw() < e.probability; }

// Shift for the next repeat, below variance percent of the interval in either direction. A draw of
// 50 with variance 20 and interval 1000 gives 100 cycles; a second draw picks the sign.
std::int64_t TduInterruptHandler::VarianceOffset(const Entry& e) {
    if (e.interval == 0 || e.variance == 0) return 0;
    const std::int64_t t =
        static_cast<std::int64_t>(Draw()) * static_cast<std::int64_t>(e.variance) * static_cast<std::int64_t>(e.interval) / 10000;
    return Draw() <= 50 ? -t : t;
}

// Returns a time strictly after c, counted from the last multiple of interval at or below c. For c
// = 250, interval 100 and offset -30 it starts at 200, steps by 70 and returns 270. The interval
// must not be zero; Reschedule checks that first.
std::uint64_t TduInterruptHandler::NextAfter(std::uint64_t c, std::uint64_t interval, std::int64_t offset) {
    std::uint64_t n = c / interval * interval;
    // The negative offset wraps when made unsigned, and the addition wraps back to the intended
    // smaller step. A step of zero would keep the loop below from ending.
    const std::uint64_t step = interval + static_cast<std::uint64_t>(offset);
    if (step == 0) return c + 1;
    do n += step;
    while (n <= c);
    return n;
}

// Makes an entry from settings as seen at cycle now, without touching the lists or the interrupt's
// bits; AddInterrupt does both. Percentages above 100 are cut to 100.
TduInterruptHandler::Entry TduInterruptHandler::Build(const TdInterruptSettings& s, std::uint64_t now, std::int32_t id,
                                                      std::shared_ptr<TdMaskInterrupt> interrupt) const {
    Entry e;
    e.id = id;
    e.instance = s.instance;
    e.interrupt = std::move(interrupt);
    e.forced = s.forced;
    e.enabled = s.enabled;
    e.infiniteHold = s.infiniteHold;
    e.noImmediate = s.noImmediateActivation;
    e.first = s.firstActivation;
    e.next = s.nextActivation;
    e.interval = s.repeatInterval;
    e.hold = s.holdTime;
    e.probability = std::min<std::uint32_t>(s.probability, 100);
    e.variance = std::min<std::uint32_t>(s.variance, 100);
    // Skips repeats whose hold has already run out. With next 100, interval 50, hold 10 and now
    // 155, next becomes 150; at now 175 it becomes 200. An infinite hold never runs out, so its
    // first activation still counts.
    if (e.interval != 0 && !e.infiniteHold)
        while (now > e.next + e.hold) e.next += e.interval;
    // Inside the hold span, both ends included, the request counts as already raised. Its hold is
    // measured from the planned time, not from now.
    if (!e.noImmediate && now >= e.next && (e.infiniteHold || now <= e.next + e.hold)) {
        e.activation = e.next;
        e.pending = true;
    }
    return e;
}

// The pending flag decides the list, so callers must set it first. Scheduled entries are kept in
// ascending order of next, which Activate and UpdateWake depend on; a new entry goes in front of
// those with the same time.
void TduInterruptHandler::Insert(Entry e) {
    e.status = e.forced ? "[F]  " : e.interval != 0 ? "[R]  " : "[S]  ";
    if (e.pending) {
        e.status += "[P]";
        pending_.push_back(std::move(e));
        return;
    }
    auto at = std::find_if(scheduled_.begin(), scheduled_.end(), [&](const Entry& o) { return o.next >= e.next; });
    scheduled_.insert(at, std::move(e));
}

// A single order keeps its old time. It goes back on the schedule behind the clock, where
// Activate's window passes over it unless the cycle counter is set back.
void TduInterruptHandler::Reschedule(Entry e, std::uint64_t now) {
    if (e.interval != 0) e.next = NextAfter(now, e.interval, VarianceOffset(e));
    e.pending = false;
    Insert(std::move(e));
}

void TduInterruptHandler::Log(const Entry& e, std::uint32_t event, std::uint64_t cycles) {
    TdInterruptLogRecord record;
    record.cycles = cycles;
    record.pc = state_.GetPc();
    record.id = e.id;
    record.name = e.interrupt ? e.interrupt->Name() : std::string();
    record.event = event;
    std::lock_guard<std::mutex> lock(logMutex_);
    incoming_.push_back(std::move(record));
}

// Hands out one record per call and moves it to the bounded history; call until it returns false
// to empty the queue.
bool TduInterruptHandler::DrainLog(TdInterruptLogRecord& out) {
    std::lock_guard<std::mutex> lock(logMutex_);
    if (incoming_.empty()) return false;
    history_.push_back(incoming_.front());
    incoming_.pop_front();
    if (history_.size() > kLogHistory) history_.pop_front();
    out = history_.back();
    return true;
}

// Only queues the order, under the mutex, and asks the core for attention; the lists change later
// in TakeOrders. The id is fixed here, so the caller has it before the entry exists. A negative id
// in the settings asks for a new one.
std::int32_t TduInterruptHandler::OrderInterrupt(std::shared_ptr<TdMaskInterrupt> interrupt,
                                                 const TdInterruptSettings& settings) {
    std::int32_t id;
    {
        std::lock_guard<std::mutex> lock(ordersMutex_);
        id = settings.id >= 0 ? settings.id : nextId_++;
        Order order{std::move(interrupt), settings};
        order.settings.id = id;
        order.settings.instance = settings.id >= 0 ? settings.instance : 0;
        orders_.push_back(std::move(order));
    }
    core_.RequestAttention();
    return id;
}

void TduInterruptHandler::TakeOrders() {
    std::vector<Order> orders;
    {
        // The lock covers just the swap, so new orders can be queued while these are processed,
        // and AddInterrupt is free to take the same mutex.
        std::lock_guard<std::mutex> lock(ordersMutex_);
        orders.swap(orders_);
    }
    for (Order& order : orders) AddInterrupt(std::move(order.interrupt), order.settings, core_.Cycles(), true);
    UpdateWake();
}

// Raises the interrupt's request at once when Build finds the order active at now. The fresh flag
// affects only the log: restored entries pass false, so they are not reported as new triggers.
std::int32_t TduInterruptHandler::AddInterrupt(std::shared_ptr<TdMaskInterrupt> interrupt,
                                               const TdInterruptSettings& settings, std::uint64_t now, bool fresh) {
    std::int32_t id = settings.id;
    if (id < 0) {
        std::lock_guard<std::mutex> lock(ordersMutex_);
        id = nextId_++;
        fresh = true;
    }
    Entry e = Build(settings, now, id, std::move(interrupt));
    const bool pending = e.pending;
    if (pending && e.interrupt) e.interrupt->SetPending(true);
    if (fresh && pending) Log(e, settings.forced ? TdInterruptLogRecord::Forced : TdInterruptLogRecord::Triggered, core_.Cycles());
    Insert(std::move(e));
    UpdateWake();
    return id;
}

// Returns 0 after removing the first entry with this id, or -1 if none of the lists holds it.
std::int32_t TduInterruptHandler::CancelInterrupt(std::int32_t id) {
    for (auto* list : {&scheduled_, &pending_, &executing_}) {
        auto it = std::find_if(list->begin(), list->end(), [&](const Entry& e) { return e.id == id; });
        if (it != list->end()) {
            list->erase(it);
            UpdateWake();
            return 0;
        }
    }
    return -1;
}

void TduInterruptHandler::CancelAllInterrupts() {
    scheduled_.clear();
    pending_.clear();
    {
        std::lock_guard<std::mutex> lock(ordersMutex_);
        nextId_ = 0;
    }
    UpdateWake();
}

// The last cycle of the hold still counts: activation 1000 with hold 50 is good at 1050 and
// expired at 1051. If the cycle counter was set back, an ordinary hold is over at once, while one
// whose end overflowed 64 bits is now compared with that wrapped end.
bool TduInterruptHandler::HoldExpired(const Entry& e, std::uint64_t previous, std::uint64_t now) const {
    if (e.infiniteHold) return false;
    const std::uint64_t end = e.activation + e.hold;
    const bool wrapped = end < e.activation;
    if (!wrapped) return now >= previous ? now > end : true;
    return now >= previous ? false : now > end;
}

// Ends one run whose entry is already off the executing list. Forced, removed and rearmed entries
// stop here and are not scheduled again.
void TduInterruptHandler::Finish(Entry& e, std::uint64_t now, bool logReturn) {
    if (logReturn) Log(e, TdInterruptLogRecord::Finished, now);
    if (e.forced || e.removed || e.rearmed) return;
    e.executing = false;
    // The request is still up, so the entry goes straight back to the pending list: its copy was
    // taken in Tick while pending was still true, and Insert goes by that flag.
    if (e.interrupt && e.interrupt->IsPending()) {
        Insert(e);
        Log(e, TdInterruptLogRecord::Triggered, now);
    } else {
        e.noImmediate = true;
        if (e.interrupt) e.interrupt->SetPending(false);
        Reschedule(e, now);
    }
}

// Ends the most recently entered interrupt, as nested routines return in reverse order. Other runs
// of the same object, matched by serial, end with it.
void TduInterruptHandler::InterruptReturn(std::uint64_t now, bool logReturn) {
    if (executing_.empty()) return;
    Entry top = executing_.back();
    executing_.pop_back();
    if (!top.interrupt) {
        UpdateWake();
        return;  // an interrupt the CPU entered without the engine
    }
    const std::uint32_t serial = top.interrupt->Serial();
    Finish(top, now, logReturn);
    for (auto it = executing_.begin(); it != executing_.end();) {
        if (!it->rearmed && it->interrupt && it->interrupt->Serial() == serial) {
            Entry e = *it;
            it = executing_.erase(it);
            Finish(e, now, logReturn);
        } else {
            ++it;
        }
    }
    UpdateWake();
}

// Moves entries due in the window to the pending list with their pending flag still false; Tick
// recognises new activations by that and raises them.
void TduInterruptHandler::Activate(std::uint64_t previous, std::uint64_t now) {
    if (!scheduled_.empty() && scheduled_.front().next <= now) {
        const auto due = [&](const Entry& e) {
            if (e.forced) return true;
            if (now >= previous) return previous < e.next && e.next <= now;
            return e.next > previous || e.next <= now;  // the counter was set back: the window wraps
        };
        std::vector<Entry> moved, disabled;
        bool metDueEnabled = false;
        for (std::size_t i = 0; i < scheduled_.size();) {
            Entry& e = scheduled_[i];
            if (!due(e)) {
                // Finished single orders keep their past time and sit at the front, so a miss
                // before the first due enabled entry proves nothing. After one, the ascending
                // order means the rest lie later.
                if (metDueEnabled) break;
                ++i;
                continue;
            }
            if (!e.enabled) {
                disabled.push_back(e);
            } else {
                metDueEnabled = true;
                e.status = "[P]" + e.status;
                moved.push_back(e);
            }
            scheduled_.erase(scheduled_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // Put back only after the scan, because Insert changes scheduled_ while the loop is
        // indexing it.
        for (Entry& e : disabled) Reschedule(std::move(e), now);
        for (Entry& e : moved) pending_.push_back(std::move(e));
    }
}

// One pass over the window (previous, now]. Returns whether the CPU entered an interrupt; now is
// then moved on to the core's cycle count after the entry.
bool TduInterruptHandler::Tick(std::uint64_t previous, std::uint64_t& now) {
    if (!enabled_) return false;
    const auto dropWithdrawn = [this] {
        pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [](const Entry& e) { return !e.pending; }),
                       pending_.end());
    };
    // 1. Requests that vanished or whose hold ran out are withdrawn and rescheduled.
    if (!pending_.empty() || !executing_.empty()) {
        std::vector<Entry> withdrawn;
        for (Entry& e : pending_) {
            // The simulated program may have cleared the bit itself, which withdraws the request
            // just as an expired hold does.
            if (e.pending && e.interrupt && e.interrupt->IsPending() && !HoldExpired(e, previous, now)) continue;
            e.pending = false;
            if (e.interrupt) e.interrupt->SetPending(false);
            Log(e, TdInterruptLogRecord::Expired, core_.Cycles());
            // A forced request is dropped for good; the others are copied, as dropWithdrawn is
            // about to erase them.
            if (!e.forced) withdrawn.push_back(e);
        }
        dropWithdrawn();
        for (Entry& e : withdrawn) Reschedule(std::move(e), now);
    }
    // 2. Orders that fell due in (previous, now] move to the pending list.
    Activate(previous, now);
    if (pending_.empty()) return false;
    // 4. Highest priority first; equal ones keep their order.
    std::stable_sort(pending_.begin(), pending_.end(), [](const Entry& a, const Entry& b) {
        return (a.interrupt ? a.interrupt->GetPriority() : 0) > (b.interrupt ? b.interrupt->GetPriority() : 0);
    });
    // 5. Raise the requests of the newly activated orders.
    for (Entry& e : pending_) {
        // False only for entries Activate has just moved here; older requests are not put to the
        // probability test again.
        const bool wasPending = e.pending;
        if (e.forced) {
            e.pending = true;
            if (e.interrupt) e.interrupt->SetPending(true);
        }
        if (!wasPending && ProbabilityPasses(e)) {
            e.activation = now;
            e.pending = true;
            if (e.interrupt) e.interrupt->SetPending(true);
            e.noImmediate = false;
            Log(e, TdInterruptLogRecord::Triggered, core_.Cycles());
        }
    }
    // 6. The CPU takes the first request its enables allow.
    const std::uint64_t start = now;
    bool accepted = false;
    for (Entry& e : pending_) {
        // One entry per pass: lower priorities stay pending. A request the enables refuse doesn't
        // block those after it.
        if (accepted || !e.enabled || !e.pending || !e.interrupt) continue;
        if (!e.interrupt->Accept(core_)) continue;
        accepted = true;
        now = core_.Cycles();
        e.noImmediate = true;
        if (executing_.size() == kExecutingWarning && warn)
            warn("Warning: Many (1000) interrupts executing simultaneously.\nYou may want to check your interrupt setup.");
        Entry running = e;
        running.executing = true;
        executing_.push_back(running);
        Log(e, TdInterruptLogRecord::Executing, start);
        // Cleared only after the copy was stored: the running entry keeps pending set for Finish,
        // while this one is dropped below.
        e.pending = false;
    }
    // 7. Accepted entries and activations that failed the probability test leave the list.
    dropWithdrawn();
    return accepted;
}

void TduInterruptHandler::Reset() {
    {
        std::lock_guard<std::mutex> lock(logMutex_);
        history_.clear();
    }
    // The cycle counter starts again from 0 with the target.
    lastTick_ = 0;
    if (scheduled_.empty() && pending_.empty() && executing_.empty()) {
        UpdateWake();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(ordersMutex_);
        nextId_ = 0;
    }
    nextInstance_ = 1;
    std::vector<Entry> lists[3];
    // Emptied by swapping first, since AddInterrupt fills the same lists while the old entries are
    // walked.
    lists[0].swap(scheduled_);
    lists[1].swap(pending_);
    lists[2].swap(executing_);
    for (int l = 0; l < 3; ++l)
        for (const Entry& e : lists[l]) {
            // Forced orders and placeholders without an interrupt don't survive a reset. Orders
            // caught while executing do, unless marked removed or rearmed.
            if (e.forced || (l == 2 && (e.removed || e.rearmed)) || !e.interrupt) continue;
            TdInterruptSettings s;
            s.enabled = e.enabled;
            s.infiniteHold = e.infiniteHold;
            // Starts over from the first activation, not from the repeat the order had reached.
            s.firstActivation = s.nextActivation = e.first;
            s.repeatInterval = e.interval;
            s.holdTime = e.hold;
            s.probability = e.probability;
            s.variance = e.variance;
            AddInterrupt(e.interrupt, s, 0);
        }
    lastTick_ = 0;
    UpdateWake();
}

bool TduInterruptHandler::Wake() {
    std::uint64_t now = core_.Cycles();
    if (enabled_) {
        Tick(lastTick_, now);
        lastTick_ = core_.Cycles();
    }
    UpdateWake();
    return false;
}

void TduInterruptHandler::OnInterruptReturn() {
    InterruptReturn(core_.Cycles(), true);
    UpdateWake();
}

void TduInterruptHandler::UpdateWake() {
    if (!enabled_) {
        wakeAt = UINT64_MAX;
        return;
    }
    // A raised request may become acceptable, expire or be cleared at any instruction, so the next
    // wake can't be put off to a known cycle.
    if (!pending_.empty() || !executing_.empty()) {
        wakeAt = 0;
        return;
    }
    wakeAt = UINT64_MAX;
    // The list ascends by time, so the first entry beyond the last tick is the nearest one;
    // finished single orders before it are passed over.
    for (const Entry& e : scheduled_)
        if (e.forced || e.next > lastTick_) {
            wakeAt = e.forced ? 0 : e.next;
            break;
        }
}

// Describes the live orders by their settings and description text, from all three lists. Both
// activation times are the first one, so progress through the repeats is not kept.
std::vector<TduInterruptHandler::StoredOrder> TduInterruptHandler::StoredOrders() const {
    std::vector<StoredOrder> orders;
    for (const std::vector<Entry>* list : {&scheduled_, &pending_, &executing_})
        for (const Entry& e : *list) {
            if (e.forced || e.rearmed || !e.interrupt) continue;
            StoredOrder order;
            order.settings.enabled = e.enabled;
            order.settings.infiniteHold = e.infiniteHold;
            order.settings.firstActivation = order.settings.nextActivation = e.first;
            order.settings.repeatInterval = e.interval;
            order.settings.holdTime = e.hold;
            order.settings.probability = e.probability;
            order.settings.variance = e.variance;
            order.description = e.interrupt->Description();
            orders.push_back(std::move(order));
        }
    return orders;
}

std::vector<TdInterruptLogRecord> TduInterruptHandler::History() const {
    std::lock_guard<std::mutex> lock(logMutex_);
    return {history_.begin(), history_.end()};
}

void TduInterruptHandler::CollectEntries(std::vector<TduIrqEntry>& out) const {
    const auto copy = [&out](const Entry& e) {
        TduIrqEntry c;
        c.settings.forced = e.forced;
        c.settings.enabled = e.enabled;
        c.settings.infiniteHold = e.infiniteHold;
        c.settings.noImmediateActivation = e.noImmediate;
        c.settings.firstActivation = e.first;
        c.settings.nextActivation = e.next;
        c.settings.repeatInterval = e.interval;
        c.settings.holdTime = e.hold;
        c.settings.probability = e.probability;
        c.settings.variance = e.variance;
        c.settings.id = e.id;
        c.settings.instance = e.instance;
        c.interrupt = e.interrupt;
        c.pending = e.pending;
        c.executing = e.executing;
        c.removed = e.removed;
        c.rearmed = e.rearmed;
        c.activation = e.activation;
        c.status = e.status;
        out.push_back(std::move(c));
    };
    // A foreign interrupt's placeholder is nobody's order.
    for (const Entry& e : executing_)
        if (e.interrupt) copy(e);
    for (const Entry& e : pending_) copy(e);
    for (const Entry& e : scheduled_) copy(e);
}

// Replaces scheduled and pending entries by the given ones as they stand at cycle now. Build works
// out the current repeat again from the first activation.
void TduInterruptHandler::RestoreEntries(const std::vector<TduIrqEntry>& entries, std::uint64_t now) {
    // Lower the old requests before their entries go; AddInterrupt raises those that are active at
    // now.
    for (Entry& e : pending_)
        if (e.interrupt) e.interrupt->SetPending(false);
    scheduled_.clear();
    pending_.clear();
    for (const TduIrqEntry& entry : entries) {
        // Runs in progress stay as the engine has them; only the removed mark is carried over,
        // matched by id.
        if (entry.executing) {
            if (!entry.removed) continue;
            for (Entry& e : executing_)
                if (e.id == entry.settings.id) e.removed = true;
            continue;
        }
        TdInterruptSettings settings = entry.settings;
        settings.nextActivation = settings.firstActivation;
        AddInterrupt(entry.interrupt, settings, now, false);
    }
    // Catches orders due exactly at now that Build left scheduled: for 500 the window is (499,
    // 500]. At 0 the subtraction would wrap to the largest value.
    Activate(now == 0 ? 0 : now - 1, now);
    UpdateWake();
}
