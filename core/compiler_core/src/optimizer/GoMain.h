#pragma once
#include <array>
#include <cstdint>
#include <memory>

class BeBackend;

// The optimizer's target-control object, which the target installs through its set-up
// accessor; the optimizer passes ask it about the target.
class GoTargetControl {
public:
    virtual ~GoTargetControl() = default;
};

// The optimizer's record of what the target tunes: the 23 pass switches, the six size and
// tuning parameters and the target-control object.
struct GoTargetControlRecord {
    static constexpr int SwitchCount = 23;
    std::array<std::uint8_t, SwitchCount> switches{};
    std::array<std::int32_t, 6> parameters{};
    std::unique_ptr<GoTargetControl> targetControl;

    GoTargetControlRecord() { switches.fill(1); }
    // Numbers outside 0 to 22 are ignored.
    void SetSwitch(int number, bool on) {
        if (number >= 0 && number < SwitchCount)
            switches[number] = on ? 1 : 0;
    }
};

// The settings the optimizer runs with: the effort class of the level (1 debug, 2 low,
// 3 medium, 4 high), the goal and the pass switches.
struct GoSettings {
    std::int32_t effortClass = 2;
    bool forSpeed = false;
    std::array<std::uint8_t, GoTargetControlRecord::SwitchCount> switches{};
};

// The process-wide optimizer. The set-up reads and tunes its target-control record, gives it
// the back end and configures it with the level, goal and switches of the command line.
class GoMain {
public:
    static GoMain& Instance();

    GoTargetControlRecord& TargetControlRecord() { return record_; }
    void SetBackEnd(BeBackend* backEnd) { backEnd_ = backEnd; }
    BeBackend* BackEnd() const { return backEnd_; }

    // Level 0 to 9; the level chooses the effort class: 0-2 -> 1, 3 -> 2, 4-6 -> 3, 7-9 -> 4.
    void Configure(std::int32_t level, bool forSpeed,
                   const std::array<std::uint8_t, GoTargetControlRecord::SwitchCount>& switches);
    const GoSettings& Settings() const { return settings_; }

private:
    GoMain();

    GoTargetControlRecord record_;
    GoSettings settings_;
    BeBackend* backEnd_ = nullptr;
};
