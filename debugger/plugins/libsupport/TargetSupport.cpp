/*
 * Serves a target program's character input and output through breakpoints on library labels, with
 * RR14 carrying the character. Init stores the host in a module-wide pointer and then plants the
 * hooks, whose Execute methods pass characters between the register and that host. A read that
 * finds no input answers 1, and the character arrives later through DeliverInput, which writes the
 * register itself.
 */
#include "debugger/plugins/libsupport/TargetSupport.h"

#include <string>
#include <vector>

#include "debugger/kit/DkLog.h"
#include "debugger/kit/DkMemory.h"
#include "debugger/kit/DkRegister.h"
#include "debugger/kit/DkSymbol.h"
#include "debugger/plugins/libsupport/DlsGeneric.h"

namespace {

// The host of the label hooks of this module.
DlsGeneric* labelHost = nullptr;

constexpr const char* kCharacterRegister = "RR14";

}  // namespace

DlsLabelHookBreak::DlsLabelHookBreak(const char* label) {
    registerKnown_ = DkRegister::LocationOf(kCharacterRegister, register_);
    std::vector<DkAsmLabelSymbol> labels;
    DkAsmLabelSymbol::FindByName(label, labels);
    for (const DkAsmLabelSymbol& symbol : labels) {
        if (!symbol.GetHandle()) continue;
        DcLocation at;
        // The search ends at the first label with a handle, even when it has no location; then no
        // breakpoint is set.
        if (!symbol.GetLocation(at)) return;
        SetLocation(at);
        SetKind(kDkBreakpointCode);
        Set();
        return;
    }
}

bool DlsLabelHookBreak::ReadCharacter(std::uint16_t& value) const {
    std::uint8_t status = 0;
    return registerKnown_ && DkReadMemory16(register_, 1, &value, 16, &status) == 0 && status == 0;
}

bool DlsLabelHookBreak::WriteCharacter(char c) const {
    // A character is signed: 0xFF arrives as 0xFFFF, the -1 of end of input.
    const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(c)));
    std::uint8_t status = 0;
    return registerKnown_ && DkWriteMemory16(register_, 1, &value, 16, &status) == 0 && status == 0;
}

int PutcharBreak::Execute() {
    std::uint16_t value = 0;
    // Printing a character that could not be read would put garbage on the terminal.
    if (!ReadCharacter(value)) {
        DkLogError("Could not read the character to print from RR14.");
        return 0;
    }
    // Only the low byte is the character: 0x0141 prints as 0x41, 'A'.
    const char c = static_cast<char>(value & 0xff);
    if (labelHost) labelHost->WriteOutput(&c, 1);
    return 0;
}

int GetcharBreak::Execute() {
    char c = 0;
    bool kept = false;
    {
        // The lock is released before the host is asked. Were input delivered from within
        // ReadInput, Deliver would need this same non-recursive mutex.
        std::lock_guard<std::mutex> guard(lock_);
        if (!kept_.empty()) {
            c = kept_.front();
            kept_.pop_front();
            kept = true;
        }
    }
    if (!kept && (!labelHost || !labelHost->ReadInput(&c, 1))) return 1;  // the input is delivered later
    if (!WriteCharacter(c)) DkLogError("Could not write the character read into RR14.");
    return 0;
}

bool TargetSupport::Init(DlsGeneric& host) {
    labelHost = &host;
    putchar_ = std::make_unique<PutcharBreak>();
    getchar_ = std::make_unique<GetcharBreak>();
    host.SetExitBreakpoints("?C_EXIT");
    return true;
}

void TargetSupport::Shutdown() {
    putchar_.reset();
    getchar_.reset();
}

// For "abc\n" the 'a' goes to RR14 at once, completing the read that waits, and "bc\n" serves the
// next three. An empty delivery must return first, since bytes[0] would not exist.
void GetcharBreak::Deliver(const char* bytes, std::size_t count) {
    if (count == 0) return;
    WriteCharacter(bytes[0]);
    std::lock_guard<std::mutex> guard(lock_);
    kept_.insert(kept_.end(), bytes + 1, bytes + count);
}

void TargetSupport::DeliverInput(const char* bytes, std::size_t count) {
    // Before Init and after Shutdown there is no hook, and the input is dropped.
    if (getchar_) getchar_->Deliver(bytes, count);
}
