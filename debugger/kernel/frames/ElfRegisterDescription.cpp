/*
 * Turns the register map into a names block in which a register's index equals its DWARF number.
 * NamesBlock sorts the registers, refuses unusable numbers, adds the rest in order with
 * placeholders in the gaps, and keeps the result, so registers changed after a successful call
 * have no effect.
 */
#include "debugger/kernel/frames/ElfRegisterDescription.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "ToolUtil/debuginfo/OgCfiNames.h"

OgCfiNamesPtr ElfRegisterDescription::NamesBlock() {
    if (names_.IsSet())
        return names_;
    struct Entry {
        std::string name;
        std::uint32_t size;
        std::uint32_t number;
    };
    std::vector<Entry> list;
    for (const auto& [name, reg] : registers)
        list.push_back(Entry{name, reg.size, reg.number});
    // The map is ordered by name. Sorting by number puts equal numbers side by side and lets the
    // fill loop below count upwards only.
    std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.number < b.number; });
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].number > kMaxNumber)
            throw std::invalid_argument("ElfRegisterDescription: register number too large: " + list[i].name);
        if (i > 0 && list[i].number == list[i - 1].number)
            throw std::invalid_argument("ElfRegisterDescription: two registers numbered " +
                                        std::to_string(list[i].number));
    }

    OgCfiNamesPtr block = OgCfiNames::Create();
    OgCfiResourceRef stackPointer;
    std::uint32_t expected = 0;
    for (const Entry& entry : list) {
        // Registers 0, 1 and 4 get placeholders 2 and 3 between them, so the last one lands on
        // index 4.
        for (; expected < entry.number; ++expected)
            block.AddVirtualResource("??PlaceHolder" + std::to_string(expected), 0);
        const OgCfiResourceRef resource = block.AddResource(entry.name, static_cast<std::int32_t>(entry.size));
        // Compared in 64 bits so that the default of -1 equals no register number.
        if (static_cast<std::int64_t>(entry.number) == stackPointerNumber)
            stackPointer = resource;
        ++expected;
    }
    if (!stackPointer.IsSet())
        throw std::invalid_argument("ElfRegisterDescription: no register is the stack pointer");
    block.AddStackFrame(stackPointer, stackSegmentType);
    names_ = OgCfiNames::Finish(block);
    return names_;
}
