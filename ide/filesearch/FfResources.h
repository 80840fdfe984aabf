#pragma once
#include <cstdint>

#include "common/resources/ResInstance.h"

// The numbers of the find-in-files module's resources.
namespace FfRes {

inline constexpr unsigned kMenuEdit = 4865, kAccel = 4866;
inline constexpr uint32_t kCmdFindInFiles = 33025;

enum String : unsigned {
    kStrSummary = 25344,
    kStrCannotRead = 25345,
    kStrSearchError = 25346,
    kStrStopped = 25347,
    kStrFilterFirst = 25348,  // 25348 to 25356: the descriptions of the first nine filters
    kStrStop = 25357,
    kStrFind = 25358,
    kStrFilterIcf = 25360,
};

ResHandle EnglishTexts();
void RegisterMenus(ResHandle module);

}  // namespace FfRes
