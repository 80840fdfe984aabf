/*
 * Checks and builds interrupts from text lines and keeps the device's list of interrupt types.
 * TduEnumerateInterruptTypes reads the device lines by index, brings their blanks into one form
 * and appends those that Validate accepts. The context function and the state pointer have to be
 * set beforehand, as they are used here without a test.
 */
#include "debugger/simulator/gui/TduIrqServices.h"

std::string TduIrqServices::Validate(const std::string& line) const {
    std::string copy = line;
    TdInterruptRecord record;
    return TdBasicInterruptFactory::ParseDescription(context(), copy, record);
}

std::shared_ptr<TdMaskInterrupt> TduIrqServices::Create(const std::string& line, std::string& error) const {
    auto interrupt = TdMaskInterrupt::Create(line, *state, context(), error);
    // The error text decides: if there is any, the object is dropped even when one was made.
    return error.empty() ? interrupt : nullptr;
}

bool TduInterruptList::Append(const TduInterruptType& type) {
    types_.push_back(type);
    return true;
}

int TduInterruptList::SetText(int index, const std::string& text) {
    if (index < 0 || index >= Count()) return -1;
    TduInterruptType& type = types_[static_cast<std::size_t>(index)];
    type.description = type.name + " " + text;
    return 0;
}

std::string TduInterruptList::Description(int index) const {
    return index < 0 || index >= Count() ? std::string() : types_[static_cast<std::size_t>(index)].description;
}

std::string TduInterruptList::Name(int index) const {
    return index < 0 || index >= Count() ? std::string() : types_[static_cast<std::size_t>(index)].name;
}

std::string TduDescriptionWithoutName(const std::string& line) {
    // The line has to start with its name: "T0  0x0B 1" gives "0x0B 1", while a leading blank
    // would leave the name in the result.
    std::size_t blank = line.find(' ');
    if (blank == std::string::npos) return std::string();
    std::size_t start = line.find_first_not_of(' ', blank);
    return start == std::string::npos ? std::string() : line.substr(start);
}

void TduEnumerateInterruptTypes(const TduIrqServices& services, TduInterruptList& out) {
    TdInterruptContext context = services.context();
    if (!context.interruptLine) return;
    std::string line;
    for (std::uint16_t i = 0; context.interruptLine(i, line); ++i) {
        std::string normal;
        // Rebuilds the line word by word: "  T0 0x0B   1" becomes "T0  0x0B  1", so the name is
        // what stands before the first blank.
        std::size_t at = line.find_first_not_of(' ');
        for (; at != std::string::npos && at < line.size();) {
            std::size_t end = line.find(' ', at);
            if (!normal.empty()) normal += "  ";
            normal += line.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? end : line.find_first_not_of(' ', end);
        }
        std::string error = services.Validate(normal);
        if (!error.empty()) {
            if (services.warn) services.warn(error);
            continue;
        }
        out.Append({normal.substr(0, normal.find(' ')), normal});
        // The index is 16 bits wide, so ++i would take 65535 back to 0.
        if (i == 0xffff) break;
    }
}
