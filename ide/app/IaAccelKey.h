#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "ide/framework/gui/IfGuiResources.h"

// The flag bits of a key combination, as the stored key bindings hold them.
inline constexpr uint8_t kFVirtKey = 0x01, kFNoInvert = 0x02, kFShift = 0x04, kFControl = 0x08, kFAlt = 0x10;

// One key combination: flag byte and virtual key code. Ordered by key code, then flags.
struct AccelKey {
    uint8_t flags = 0;
    uint16_t key = 0;

    bool operator<(const AccelKey& other) const { return std::tie(key, flags) < std::tie(other.key, other.flags); }
    bool operator==(const AccelKey& other) const { return key == other.key && flags == other.flags; }
};

// What a key is bound to: the command's owner (the language-neutral module file name, empty
// for the program's own commands), its module-local id and its two texts.
struct AccelBinding {
    std::string module;
    uint16_t command = 0;
    std::string name;
    std::string description;

    bool operator==(const AccelBinding& other) const { return module == other.module && command == other.command; }
};

using AccelBindings = std::map<AccelKey, AccelBinding>;

// Appends the text of a key combination: the modifiers Ctrl, Shift, Alt each followed by "+",
// then the key's name.
void AccelKeyText(uint8_t flags, uint16_t key, std::string& text);

// Conversions between the accelerator tables the modules register (Qt key numbering and the
// framework's modifier bits) and the virtual key codes the bindings store. A Qt key without
// a virtual key gives 0, a virtual key without a Qt key gives 0.
uint16_t IaQtKeyToVirtualKey(uint32_t qtKey);
uint32_t IaVirtualKeyToQtKey(uint16_t virtualKey);
AccelKey IaAccelKeyOf(const IfAccel& accel);
IfAccel IaAccelOf(const AccelKey& key, uint32_t command);
