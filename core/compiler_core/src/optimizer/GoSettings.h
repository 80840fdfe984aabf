#pragma once
#include <array>
#include <cstdint>

// The 23 transformation switches the passes are gated by.
class GoTransformFlags {
public:
    static constexpr int Count = 23;
    GoTransformFlags() { EnableAll(); }
    explicit GoTransformFlags(const std::array<std::uint8_t, Count>& flags) : flags_(flags) {}
    void EnableAll() { flags_.fill(1); }
    // Numbers outside 0 to 22 are ignored; both answer the number.
    int Enable(int n);
    int Disable(int n);
    bool IsEnabled(int n) const { return n >= 0 && n < Count && flags_[n] != 0; }
    const std::array<std::uint8_t, Count>& Flags() const { return flags_; }

private:
    std::array<std::uint8_t, Count> flags_{};
};

// What a function is optimized with: the goal, the level (0 not set, 1 debug, 2 low,
// 3 medium, 4 high) and the switches the level leaves on.
class GoSettings {
public:
    GoSettings() { ApplyLevel(); }
    GoSettings(std::int32_t level, bool forSpeed, const GoTransformFlags& switches)
        : forSpeed_(forSpeed), level_(level), switches_(switches) {
        ApplyLevel();
    }

    bool ForSpeed() const { return forSpeed_; }
    void SetForSpeed(bool forSpeed) { forSpeed_ = forSpeed; }
    std::int32_t Level() const { return level_; }
    void SetLevel(std::int32_t level);
    // Disables the switches the level excludes; a switch is never enabled again by a raise.
    void ApplyLevel();
    GoTransformFlags& Switches() { return switches_; }
    const GoTransformFlags& Switches() const { return switches_; }
    bool IsPassEnabled(int n) const { return switches_.IsEnabled(n); }
    void EnablePass(int n) { switches_.Enable(n); }
    void DisablePass(int n) { switches_.Disable(n); }

    // The level of an external scale value 0 to 9: 0-2 debug, 3 low, 4-6 medium, 7-9 high.
    static std::int32_t LevelFromScale(std::int32_t scale);
    // Lowers to the level of the scale value; answers +1 when that would raise the level
    // (which stays), 0 otherwise.
    int LowerLevel(std::int32_t scale);

private:
    bool forSpeed_ = false;
    std::int32_t level_ = 0;
    GoTransformFlags switches_;
};

// A function's options as its driver holds them: the same record.
using GoOptimizeOptions = GoSettings;

// The driver's level of an external level.
std::int32_t GoLevelClass(std::int32_t external);
