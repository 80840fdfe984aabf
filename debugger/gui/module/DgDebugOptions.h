#pragma once
#include <cstdint>

class IfPersistentStorage;

// The debugger's user options, kept in the IDE's global settings (section "DebugOptions"):
// read when the module starts, written when it stops. A change confirmed on the options page is
// announced to every handler of GeEvent<DgDebugOptions::ChangeEvent>.
class DgDebugOptions {
public:
    struct ChangeEvent {};
    struct Values {
        bool alwaysPickAllInstances = false;
        bool sourceColorAutomatic = true;
        std::uint32_t sourceColor = kGrayText;  // 0x00BBGGRR
        bool stepMode = true;
        int containerDepth = 10;
        int updateInterval = 1000;  // milliseconds
        int globalIntegerFormat = 2;
        friend bool operator==(const Values&, const Values&) = default;
    };
    // The grey of disabled text, the automatic source colour.
    static constexpr std::uint32_t kGrayText = 0x808080;

    // The module's options while it is started; made with the defaults on first use.
    static DgDebugOptions& Instance();

    void Load(const IfPersistentStorage& storage);
    void Store(IfPersistentStorage& storage) const;
    const Values& Get() const { return values_; }
    // Takes the values; true, and every handler told, when any of them changed.
    bool Set(const Values& values);

private:
    Values values_;
};
