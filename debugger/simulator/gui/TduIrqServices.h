#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "debugger/simulator/engine/TdInterrupts.h"

// What the simulator's interrupt windows and dialogs need of the driver: its interrupt engine,
// the register state the interrupt objects are built on, the device description's interrupt
// lines, the cycle count and run state, and the way warnings reach the user.
struct TduIrqServices {
    TduInterruptHandler* engine = nullptr;
    TdState* state = nullptr;
    std::function<TdInterruptContext()> context;
    std::function<std::uint64_t()> cycles;
    std::function<bool()> isRunning;
    std::function<void(const std::string&)> warn;

    // The factory's check of a description line: the error text, empty when valid.
    std::string Validate(const std::string& line) const;
    // The interrupt object of a valid line; null with the error text otherwise.
    std::shared_ptr<TdMaskInterrupt> Create(const std::string& line, std::string& error) const;
    // The interrupt engine makes interrupts from any valid line.
    bool CanCreateInterrupts() const { return true; }
};

// One interrupt type of the device description: its name and its description line.
struct TduInterruptType {
    std::string name;
    std::string description;
};

// The device's interrupt types, one per description line: leading blanks removed, runs of
// blanks made two blanks; a line the factory refuses is reported and skipped.
class TduInterruptList {
public:
    bool Append(const TduInterruptType& type);
    // The description becomes the name, a blank and the text: 0, or -1 outside the list.
    int SetText(int index, const std::string& text);
    int Count() const { return static_cast<int>(types_.size()); }
    std::string Description(int index) const;
    std::string Name(int index) const;

private:
    std::vector<TduInterruptType> types_;
};
void TduEnumerateInterruptTypes(const TduIrqServices& services, TduInterruptList& out);

// A description line without its first word: from its first blank on, leading blanks removed.
std::string TduDescriptionWithoutName(const std::string& line);
