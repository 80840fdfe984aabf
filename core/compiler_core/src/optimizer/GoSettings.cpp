/*
 * Maps external scale values to levels and turns levels into disabled switches. Changes of level
 * go through ApplyLevel, which only clears switches, so lowering and then raising the level does
 * not bring them back.
 */
#include "core/compiler_core/src/optimizer/GoSettings.h"

int GoTransformFlags::Enable(int n) {
    if (n >= 0 && n < Count)
        flags_[n] = 1;
    return n;
}

int GoTransformFlags::Disable(int n) {
    if (n >= 0 && n < Count)
        flags_[n] = 0;
    return n;
}

void GoSettings::SetLevel(std::int32_t level) {
    level_ = level;
    ApplyLevel();
}

// The tests are cumulative: level 2 runs the first two groups and leaves 8, 2 and 7 alone, while
// level 0 runs all four.
void GoSettings::ApplyLevel() {
    if (level_ <= 3) {
        for (int n : {3, 9, 16, 15, 10, 14, 4})
            switches_.Disable(n);
    }
    if (level_ <= 2) {
        for (int n : {1, 13, 17, 5, 0})
            switches_.Disable(n);
    }
    if (level_ <= 1) {
        for (int n : {8, 2})
            switches_.Disable(n);
    }
    if (level_ <= 0)
        switches_.Disable(7);
}

// The answer is never 0, so LowerLevel cannot reach the step that disables switch 7.
std::int32_t GoSettings::LevelFromScale(std::int32_t scale) {
    if (scale <= 2)
        return 1;
    if (scale == 3)
        return 2;
    if (scale <= 6)
        return 3;
    return 4;
}

int GoSettings::LowerLevel(std::int32_t scale) {
    const std::int32_t level = LevelFromScale(scale);
    if (level < level_) {
        SetLevel(level);
        return 0;
    }
    return level > level_ ? 1 : 0;
}

std::int32_t GoLevelClass(std::int32_t external) { return GoSettings::LevelFromScale(external); }
