#pragma once
#include <cstdint>
#include <map>
#include <utility>

#include "common/resources/ResInstance.h"
#include "ide/framework/gui/IfGuiExport.h"

// Hands each (module, module-local id) pair a process-unique id from a fixed range while the
// module uses it, so that separately built modules can number their commands and toolbars
// from the same local ranges. The lowest free id is always handed out first, and a pair
// acquired n times is freed by its n-th release. The framework keeps two pools (commands and
// toolbars, IfDynamicCmd.h); the class is public so that tests can build pools of any size.
class SHELLKITGUI_API IfIdPool {
public:
    IfIdPool(bool notify, uint32_t localLow, uint32_t localHigh, uint32_t dynamicLow, uint32_t dynamicHigh);

    // The id to use for the pair: the local id itself when it lies outside the mapped range,
    // 0 for a local id inside the dynamic range, and 0 when every id is in use (reported
    // through the reporter: the caller goes on without the command rather than losing work).
    uint32_t Acquire(ResHandle module, uint32_t localId);
    // Ids outside the dynamic range and ids not in use are ignored.
    void Release(uint32_t dynamicId);

    bool InDynamicRange(uint32_t id) const { return id >= dynamicLow_ && id <= dynamicHigh_; }
    bool InLocalRange(uint32_t id) const { return id >= localLow_ && id <= localHigh_; }
    // Null / 0 for an id not in use.
    ResHandle Module(uint32_t dynamicId) const;
    uint32_t Local(uint32_t dynamicId) const;
    // 0 when the pair is not in use.
    uint32_t Dynamic(ResHandle module, uint32_t localId) const;
    // How many free intervals the free set holds (adjacent free ids are always joined).
    size_t FreeIntervalCount() const { return free_.size(); }

private:
    struct Use {
        uint32_t local;
        ResHandle module;
        unsigned shares;
    };

    bool notify_;
    uint32_t localLow_, localHigh_, dynamicLow_, dynamicHigh_;
    std::map<uint32_t, uint32_t> free_;  // upper end -> lower end
    std::map<uint32_t, Use> forward_;
    std::map<std::pair<ResHandle, uint32_t>, uint32_t> reverse_;
};
