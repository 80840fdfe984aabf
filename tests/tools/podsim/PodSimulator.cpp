/*
 * Plays the pod's end of the serial protocol and runs the target on the simulator's engine. Serve
 * is the one loop: outside a run it feeds bytes to OnByte, which collects a frame after each
 * attention it answers with ready, and during a run it alternates slices of execution with a look
 * for the break byte. A complete frame goes through OnFrame to Dispatch, which changes the state
 * and may leave one reply in reply_; the acknowledgement and then that reply follow. A run
 * outlives its request and is answered later by StopRun, without an acknowledgement. Dispatch and
 * the const accessors share mutex_.
 */
#include "tests/tools/podsim/PodSimulator.h"

#include <chrono>
#include <cstring>

#include "debugger/emulator/PodProtocol.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kSpaceSize = 0x10000;
constexpr std::size_t kTraceRecords = 0x8000;
// Instructions run between two looks at the line while the target runs.
constexpr std::uint64_t kSlice = 20000;
// A frame whose bytes stop coming for this long is dropped.
constexpr auto kFrameGap = std::chrono::milliseconds(150);
// The trace position is stored high byte first, here and at the next address. kMemReadPod gives 0
// for all other pod addresses.
constexpr std::uint16_t kTracePositionAddress = 0x8232;

std::uint8_t High(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }
std::uint8_t Low(std::uint16_t v) { return static_cast<std::uint8_t>(v); }

}  // namespace

// core_ is constructed on state_, so state_ must stay declared before it. The body reads options_,
// since the parameter has been moved from. A capture file that cannot be opened leaves capture_
// null, and the pod then works without a capture.
PodSimulator::PodSimulator(Options options)
    : options_(std::move(options)), state_(CPU_CORE_SAM8XRC), core_(state_), trace_(kTraceRecords, 0) {
    core_.Configure(CPU_CORE_SAM8XRC);
    state_.SetBank1Range(0xE0, 0xFF, true);
    state_.SetResetPc(options_.resetPc);
    state_.Reset();
    if (!options_.capture.empty()) capture_ = std::fopen(options_.capture.c_str(), "w");
}

PodSimulator::~PodSimulator() {
    if (capture_) std::fclose(capture_);
}

// A register that was not written reads as 0, and asking for it adds no entry.
std::uint8_t PodSimulator::Control(std::uint16_t reg) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = controls_.find(reg);
    return found == controls_.end() ? 0 : found->second;
}

bool PodSimulator::HasBreakpoint(std::uint16_t address) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return breaks_.Contains(TdState::kCode, address);
}

// Returns a copy taken under the lock, so the caller can walk it while the pod goes on changing
// its own map.
std::map<std::uint16_t, int> PodSimulator::TriggerPoints() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return triggers_;
}

void PodSimulator::Capture(char direction, const std::vector<std::uint8_t>& bytes) {
    if (!capture_) return;
    std::fputc(direction, capture_);
    for (std::uint8_t b : bytes) std::fprintf(capture_, " %02X", b);
    std::fputc('\n', capture_);
    // Flushing after each line keeps the capture complete up to the last frame even if the process
    // is killed.
    std::fflush(capture_);
}

void PodSimulator::Send(const std::vector<std::uint8_t>& bytes) {
    Capture('<', bytes);
    line_->Write(bytes.data(), bytes.size());
}

// A text carries its code as two decimal digits, so 1 goes out as "01". The remainder by 100 keeps
// the number within the two digits sent and the four-byte buffer. Unlike a reply, a text has
// neither a length nor a check byte.
void PodSimulator::SendText(int code, const std::string& text) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02d", code % 100);
    std::vector<std::uint8_t> bytes = {pod::kTextStart, static_cast<std::uint8_t>(digits[0]),
                                       static_cast<std::uint8_t>(digits[1])};
    bytes.insert(bytes.end(), text.begin(), text.end());
    Send(bytes);
}

void PodSimulator::Ack() { Send({pod::kAck, pod::kAck}); }

// Builds the reply but does not send it: OnFrame sends it after the acknowledgement, StopRun by
// itself. The length byte counts only the data, not h0 to h2, and the check covers everything from
// the length on, leaving out the start byte.
void PodSimulator::Reply(std::uint8_t h0, std::uint8_t h1, std::uint8_t h2, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> bytes = {pod::kReplyStart, static_cast<std::uint8_t>(data.size()), h0, h1, h2};
    bytes.insert(bytes.end(), data.begin(), data.end());
    std::uint8_t check = pod::CheckByte(bytes.data() + 1, bytes.size() - 1);
    if (options_.badChecks > 0) {
        --options_.badChecks;
        check = static_cast<std::uint8_t>(check + 1);
    }
    bytes.push_back(check);
    reply_ = bytes;
}

void PodSimulator::Serve(platform::PseudoTerminal& line, const std::atomic<bool>& quit) {
    line_ = &line;
    auto lastByte = Clock::now();
    std::uint8_t buffer[4096];
    while (!quit.load()) {
        // Endless mode comes before everything else and has no way back: input is read and thrown
        // away, and only `quit` ends it.
        if (endless_) {
            static const std::uint8_t noise[64] = {'x'};
            line.Write(noise, sizeof noise);
            line.Read(buffer, sizeof buffer, 0);
            continue;
        }
        if (running_) {
            RunSlice();
            // The read must not wait, or it would hold up the target. Only the break byte counts
            // during a run; whatever else arrives is dropped, including bytes behind the break in
            // the same read.
            const std::size_t n = line.Read(buffer, sizeof buffer, 0);
            for (std::size_t i = 0; i < n && running_; ++i)
                if (buffer[i] == pod::kBreak) StopRun();
            continue;
        }
        const std::size_t n = line.Read(buffer, sizeof buffer, 50);
        if (n == 0) {
            if (phase_ == Phase::Frame && Clock::now() - lastByte > kFrameGap) phase_ = Phase::Idle;
            continue;
        }
        // The gap is tested again here because it can pass the limit between the last empty read
        // and the arrival of this byte. The test has to come before lastByte is renewed, or the
        // late byte would be added to the stale frame.
        if (phase_ == Phase::Frame && Clock::now() - lastByte > kFrameGap) phase_ = Phase::Idle;
        lastByte = Clock::now();
        for (std::size_t i = 0; i < n && !endless_; ++i) OnByte(buffer[i]);
    }
}

void PodSimulator::OnByte(std::uint8_t byte) {
    if (options_.silent) return;
    // A length's high byte is never ':' (frames are short): a ':' there is a new attention.
    if (byte == pod::kAttention && (phase_ == Phase::Idle || frame_.empty())) {
        // Every accepted attention counts, repeated ones too, and the options compare against this
        // count. Endless mode wins over the reset text, which wins over the busy texts. The reset
        // text uses == and so comes once, while the other two hold from their attention on.
        ++attentions_;
        if (options_.endlessAt > 0 && attentions_ >= options_.endlessAt) {
            endless_ = true;
            return;
        }
        if (options_.resetTextAt > 0 && attentions_ == options_.resetTextAt) {
            SendText(pod::kMessageReset, "Emulator RESET");
            return;
        }
        if (options_.textsAt > 0 && attentions_ >= options_.textsAt) {
            SendText(1, "Pod busy");
            return;
        }
        Send({pod::kReady});
        phase_ = Phase::Frame;
        frame_.clear();
        frameLength_ = 0;
        return;
    }
    if (phase_ != Phase::Frame) return;
    frame_.push_back(byte);
    // The length leaves out the two length bytes, the first three payload bytes (field and group)
    // and the check. With length bytes 00 02 the frame is 2 + 2 + 3 + 1 = 8 bytes, of which 5 are
    // payload.
    if (frame_.size() == 2) frameLength_ = 2 + (static_cast<std::size_t>(frame_[0]) << 8 | frame_[1]) + 3 + 1;
    if (frame_.size() >= 2 && frame_.size() == frameLength_) {
        phase_ = Phase::Idle;
        OnFrame(frame_);
        frame_.clear();
    }
}

void PodSimulator::OnFrame(const std::vector<std::uint8_t>& frame) {
    Capture('>', frame);
    // A frame that does not add up to 0 is not acknowledged: the host tries again.
    if (pod::CheckByte(frame.data(), frame.size()) != 0) return;
    Request r;
    // Drops the two length bytes and the check, so payload bytes 0 and 1 are the field, 2 the
    // group and, in most groups, 3 the subcommand.
    r.p.assign(frame.begin() + 2, frame.end() - 1);
    const std::uint8_t group = r.At(2), sub = r.At(3);
    // Commands that are only sent get no acknowledgement; the others lose it on request, and
    // their reply with it.
    const bool sendOnly = group == pod::kGroupIdentify || group == pod::kGroupProm ||
                          (group == pod::kGroupRun && (sub == pod::kRunGo || sub == pod::kRunTraceGo ||
                                                       sub == pod::kRunTimerGo || sub == pod::kRunLiveWatch));
    // StopRun leaves its last answer in reply_. Without this, a command that makes no reply would
    // send that answer again.
    reply_.clear();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Dispatch(r);
    }
    // The request has already taken effect here. A host that repeats a step after a lost
    // acknowledgement therefore steps the target twice.
    if (!sendOnly && options_.lostAcks > 0) {
        --options_.lostAcks;
        return;
    }
    if (!sendOnly) Ack();
    if (!reply_.empty()) Send(reply_);
    reply_.clear();
}

// A space is created on first use with 64K zero bytes, so any 16-bit address is a valid index.
std::vector<std::uint8_t>& PodSimulator::Space(std::uint8_t space) {
    auto& memory = spaces_[space];
    if (memory.empty()) memory.assign(kSpaceSize, 0);
    return memory;
}

// Only the low four bits of the page count: page 2 with address 0x30 gives 0x230. In
// kReadRegisters, 0xC0 to 0xCF are the working registers (0xC3 is register 3), higher addresses
// are bank 0 and lower ones go to the page. An unknown space reads as 0.
std::uint8_t PodSimulator::ReadTarget(std::uint8_t space, std::uint8_t page, std::uint8_t address) {
    std::uint8_t value = 0;
    const std::uint32_t paged = static_cast<std::uint32_t>(page & 0x0F) << 8 | address;
    switch (space) {
    case pod::kReadBank1: state_.ReadMemory(TdState::kBank1, address, 1, &value, nullptr); break;
    case pod::kReadRegisters:
        if (address >= 0xC0 && address <= 0xCF) state_.ReadMemory(TdState::kRegisters, address - 0xC0u, 1, &value, nullptr);
        else if (address >= 0xC0) state_.ReadMemory(TdState::kBank0, address, 1, &value, nullptr);
        else state_.ReadMemory(TdState::kPage, paged, 1, &value, nullptr);
        break;
    case pod::kReadPageHigh: state_.ReadMemory(TdState::kPage, paged, 1, &value, nullptr); break;
    default: break;
    }
    return value;
}

// Not a mirror of ReadTarget: kWriteRegisters sends 0xC0 to 0xCF to bank 0, and the working
// registers are reached through kWriteWorking, which ignores addresses outside that range.
void PodSimulator::WriteTarget(std::uint8_t space, std::uint8_t page, std::uint8_t address, std::uint8_t value) {
    const std::uint32_t paged = static_cast<std::uint32_t>(page & 0x0F) << 8 | address;
    switch (space) {
    case pod::kWriteBank1: state_.WriteMemory(TdState::kBank1, address, 1, &value, nullptr); break;
    case pod::kWriteRegisters:
        if (address >= 0xC0) state_.WriteMemory(TdState::kBank0, address, 1, &value, nullptr);
        else state_.WriteMemory(TdState::kPage, paged, 1, &value, nullptr);
        break;
    case pod::kWritePageHigh: state_.WriteMemory(TdState::kPage, paged, 1, &value, nullptr); break;
    case pod::kWriteWorking:
        if (address >= 0xC0 && address <= 0xCF) state_.WriteMemory(TdState::kRegisters, address - 0xC0u, 1, &value, nullptr);
        break;
    default: break;
    }
}

// Payload bytes that are absent read as 0. An unknown group or subcommand changes nothing and
// leaves reply_ empty, but OnFrame still acknowledges it.
void PodSimulator::Dispatch(const Request& r) {
    const std::uint8_t group = r.At(2), sub = r.At(3);
    const std::uint16_t field = r.Field();
    switch (group) {
    case pod::kGroupIdentify: SendText(0, options_.banner); return;
    case pod::kGroupTrace: {
        // Twenty records from `field` on, wrapping at the ring's end, laid out by columns of 20. A
        // first record of 0x1234 puts 34 at 0, 12 at 20 and 34 again at 80; the other columns stay
        // 0.
        std::vector<std::uint8_t> data(120);
        for (std::size_t k = 0; k < 20; ++k) {
            const std::uint16_t address = trace_[(field + k) % kTraceRecords];
            data[k] = Low(address);
            data[20 + k] = High(address);
            data[80 + k] = Low(address);
        }
        Reply(0, 0, 0, data);
        return;
    }
    case pod::kGroupMemory:
        switch (sub) {
        case pod::kMemFill: {
            const std::uint32_t count = static_cast<std::uint32_t>(r.At(4) << 8 | r.At(5));
            // A count of 0 stands for the full 64K, which two bytes cannot express.
            const std::uint32_t total = count == 0 ? kSpaceSize : count;
            const std::uint8_t value = r.At(6), space = r.At(7);
            std::vector<std::uint8_t> bytes(total, value);
            if (space == pod::kSpaceCode) {
                // A fill past the top goes on at address 0, in two writes: 0x20 bytes from 0xFFF0
                // become 0x10 there and 0x10 at 0.
                const std::uint32_t first = std::min<std::uint32_t>(total, kSpaceSize - field);
                state_.WriteMemory(TdState::kCode, field, first, bytes.data(), nullptr);
                if (first < total) state_.WriteMemory(TdState::kCode, 0, total - first, bytes.data(), nullptr);
            } else if (space == pod::kSpaceExternal || space == pod::kSpaceEepromFill) {
                for (std::uint32_t i = 0; i < total; ++i) state_.Xram()[(field + i) & 0xFFFF] = value;
            } else {
                auto& memory = Space(space);
                for (std::uint32_t i = 0; i < total; ++i) memory[(field + i) & 0xFFFF] = value;
            }
            Reply(0, 0, 0, {0x00});
            return;
        }
        case pod::kMemInit: Reply(0, 0, 0, {0x00}); return;
        case 0x01: Reply(0, 0, 0, {0x00}); return;
        case pod::kMemSetPc:
            state_.SetPc(field);
            Reply(0, 0, 0, {0x00});
            return;
        case pod::kMemReadPod: {
            std::vector<std::uint8_t> data(r.At(5), 0);
            // The last record written, one behind the write index. Adding the ring size first
            // keeps the value from going negative: index 0 gives 0x7FFF.
            const std::uint16_t position = static_cast<std::uint16_t>((traceWrite_ + kTraceRecords - 1) % kTraceRecords);
            for (std::size_t i = 0; i < data.size(); ++i) {
                const std::uint16_t at = static_cast<std::uint16_t>(field + i);
                if (at == kTracePositionAddress) data[i] = High(position);
                if (at == kTracePositionAddress + 1) data[i] = Low(position);
            }
            Reply(0, 0, 0, data);
            return;
        }
        case pod::kMemWriteEeprom:
            for (std::size_t i = 4; i < r.p.size(); ++i) state_.Xram()[(field + i - 4) & 0xFFFF] = r.p[i];
            Reply(0, 0, 0, {pod::kMemWriteEeprom});
            return;
        default: return;
        }
    case pod::kGroupRun:
        switch (sub) {
        case pod::kRunGo:
        case pod::kRunTraceGo:
        case pod::kRunTimerGo:
        case pod::kRunLiveWatch: StartRun(sub); return;
        case pod::kRunStep: {
            core_.StepOne();
            const std::uint16_t pc = state_.GetPc();
            Reply(Low(pc), High(pc), 0, {0x00});
            return;
        }
        case pod::kRunReset:
            state_.Reset();
            core_.SetCycles(0);
            return;
        case pod::kRunReadTarget: {
            std::vector<std::uint8_t> data(r.At(6));
            // The address wraps within eight bits and the page stays the same: a read from 0xF8 on
            // goes from 0xFF to 0x00.
            for (std::size_t i = 0; i < data.size(); ++i)
                data[i] = ReadTarget(r.At(1), r.At(4), static_cast<std::uint8_t>(r.At(5) + i));
            Reply(0, 0, 0, data);
            return;
        }
        case pod::kRunWriteTarget: WriteTarget(r.At(1), r.At(4), r.At(5), r.At(6)); return;
        default: return;
        }
    case pod::kGroupControl:
        if (sub == pod::kControlWrite) controls_[field] = r.At(4);
        else Reply(0, controls_[field], 0, {0x00});
        return;
    case pod::kGroupBreakpoint: {
        // Trigger points only mark the trace; code breakpoints stop runs.
        if (sub != pod::kBreakCode) {
            const int role = sub == pod::kBreakTriggerStart ? 0 : 1;
            if (r.At(4) == pod::kBreakSet)
                triggers_[field] |= 1 << role;
            else if (auto it = triggers_.find(field); it != triggers_.end() && (it->second &= ~(1 << role)) == 0)
                triggers_.erase(it);
            return;
        }
        const DkLocationRecord at{TdState::kCode, 0, field};
        if (r.At(4) == pod::kBreakSet)
            breaks_.SetBit(at, 0);
        else
            breaks_.ClearBit(at, 0);
        return;
    }
    case pod::kGroupTimer: Reply(0, 0, 0, {0x00, 0x00, 0x00}); return;
    case pod::kGroupProm:
        SendText(10, "0000 SUM = 0000");
        SendText(70, "PROM programmed");
        return;
    case pod::kGroupReadBlock: {
        std::vector<std::uint8_t> data(32);
        for (std::size_t i = 0; i < 32; ++i) {
            const std::uint16_t at = static_cast<std::uint16_t>(field + i);
            data[i] = sub == pod::kSpaceCode       ? state_.Code()[at]
                      : sub == pod::kSpaceExternal ? state_.Xram()[at]
                                                   : Space(sub)[at];
        }
        Reply(0, 0, 0, data);
        return;
    }
    case pod::kGroupReadCode: {
        std::vector<std::uint8_t> data(r.At(4));
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = state_.Code()[static_cast<std::uint16_t>(field + i)];
        Reply(0, 0, 0, data);
        return;
    }
    case pod::kGroupSpecialRegisters: {
        std::vector<std::uint8_t> data;
        // The address pairs start at payload byte 3, as this group has no subcommand; an odd byte
        // at the end is ignored. Each address gives one data byte: 0x205 becomes 0xC5 and so
        // working register 5.
        for (std::size_t i = 3; i + 1 < r.p.size(); i += 2) {
            const std::uint16_t at = static_cast<std::uint16_t>(r.p[i] << 8 | r.p[i + 1]);
            const std::uint8_t low = Low(at);
            data.push_back(at >= 0x200   ? ReadTarget(pod::kReadRegisters, 0, static_cast<std::uint8_t>(0xC0 + (low & 0x0F)))
                           : at >= 0x160 ? ReadTarget(pod::kReadBank1, 0, low)
                           : at >= 0x140 ? ReadTarget(pod::kReadRegisters, 0, low)
                                         : ReadTarget(pod::kReadPageHigh, 0, low));
        }
        Reply(0, 0, 0, data);
        return;
    }
    case pod::kGroupWriteBlock:
    case pod::kGroupWriteFlash:
        // The code bytes also start at payload byte 3. The size test keeps the subtraction from
        // running below zero on a short payload.
        if (r.p.size() > 3) state_.WriteMemory(TdState::kCode, field, static_cast<std::uint32_t>(r.p.size() - 3), r.p.data() + 3, nullptr);
        return;
    default: return;
    }
}

// Only marks the run as started; Serve executes it slice by slice. Clearing resumed_ lets the run
// leave a breakpoint it starts on.
void PodSimulator::StartRun(int kind) {
    running_ = kind;
    resumed_ = false;
    runStartCycles_ = core_.Cycles();
}

void PodSimulator::RunSlice() {
    const std::uint16_t pc = state_.GetPc();
    // Only the run's very first instruction passes a breakpoint at its address.
    if (resumed_ && breaks_.Contains(TdState::kCode, pc)) {
        StopRun();
        return;
    }
    resumed_ = true;
    TdCore::Result result;
    if (running_ == pod::kRunTraceGo) {
        result = TdCore::Result::Limit;
        for (std::uint64_t n = 0; n < kSlice / 10; ++n) {
            const std::uint16_t at = state_.GetPc();
            // The first pass skips the test, since the check above has already dealt with this
            // address or let it through on purpose.
            if (n > 0 && breaks_.Contains(TdState::kCode, at)) {
                result = TdCore::Result::Break;
                break;
            }
            trace_[traceWrite_] = at;
            traceWrite_ = static_cast<std::uint16_t>((traceWrite_ + 1) % kTraceRecords);
            result = core_.StepOne();
            if (result != TdCore::Result::Ok) break;
            // Limit means "go on" to the test below, so a good step is turned into it. After 2000
            // good steps the slice ends with the run still on.
            result = TdCore::Result::Limit;
        }
    } else {
        result = core_.Run(kSlice, &breaks_, nullptr);
    }
    if (result != TdCore::Result::Limit) StopRun();
}

void PodSimulator::StopRun() {
    const int kind = running_;
    running_ = 0;
    if (kind == pod::kRunTimerGo) {
        // Two measurements of two halves each, the low half first: the cycles of the run, then 0.
        const std::uint32_t cycles = static_cast<std::uint32_t>(core_.Cycles() - runStartCycles_);
        // Each half travels high byte first, the reverse of the PC's order below. A run of 0x12345
        // cycles sends 2345, 0001, 0000, 0000. Each reply is sent at once because reply_ holds
        // only one.
        for (std::uint16_t half : {static_cast<std::uint16_t>(cycles), static_cast<std::uint16_t>(cycles >> 16),
                                   std::uint16_t{0}, std::uint16_t{0}})
        {
            Reply(High(half), Low(half), 0, {0x00});
            Send(reply_);
        }
        return;
    }
    // A trace run answers with the trace memory's position one past its last record, as a pod
    // sampling instructions does; other runs with the PC.
    const std::uint16_t word =
        kind == pod::kRunTraceGo ? static_cast<std::uint16_t>((traceWrite_ + 1) % kTraceRecords) : state_.GetPc();
    Reply(Low(word), High(word), 0, {0x00});
    Send(reply_);
}
