#pragma once
#include <cstdint>
#include <string>

// What the user chose for the stack plug-in, kept in section "StackPlugin" of the debugger's
// session settings ("Debug"): read when first used, written back when the library unloads.
// Without that storage the defaults hold and nothing is written.
struct StackSettings {
    static StackSettings& Instance();
    StackSettings();
    ~StackSettings();
    StackSettings(const StackSettings&) = delete;
    StackSettings& operator=(const StackSettings&) = delete;

    void Read();
    void Write() const;
    // Back to the values a fresh installation has.
    void SetDefaults();

    bool Enabled = true;
    bool OverflowWarningsEnabled = true;
    std::uint32_t WarningThreshold = 90;  // percent, 1 to 100
    bool SpWarningsEnabled = true;
    int WarnHow = 0;  // 0: the debug log; 1: also a message box
    bool UseTrigger = true;
    std::string TriggerName = "main";
    bool LimitSize = false;
    std::uint32_t ByteLimit = 50;  // 1 to 1000000
};

// Sent when the settings were changed; it carries nothing.
struct StackSettingsEvent {};
