#pragma once
#include <cstdint>

// The breakpoint windows' texts by their string ids.
namespace DbuBpText {
inline constexpr const char* kEditBreakpoint = "Edit Breakpoint";                // 25634
inline constexpr const char* kNewBreakpoint = "New Breakpoint";                  // 25635
inline constexpr const char* kEnable = "Enable";                                 // 25636
inline constexpr const char* kDisable = "Disable";                               // 25637
inline constexpr const char* kBreakpoints = "Breakpoints";                       // 25638
inline constexpr const char* kOpenWindowStatus = "Open the Breakpoints window";  // 37406
}  // namespace DbuBpText

// The commands of the Breakpoints window and of its menu.
namespace DbuBpCmd {
inline constexpr std::uint32_t kGoToSource = 37377;
inline constexpr std::uint32_t kEdit = 37378;
inline constexpr std::uint32_t kDelete = 37379;
inline constexpr std::uint32_t kEnableAll = 37380;
inline constexpr std::uint32_t kDisableAll = 37381;
inline constexpr std::uint32_t kEmptyPlaceholder = 37382;
inline constexpr std::uint32_t kEnableDisable = 37383;
inline constexpr std::uint32_t kNewFirst = 37384;
inline constexpr int kNewCount = 22;
inline constexpr std::uint32_t kOpenWindow = 37406;
}  // namespace DbuBpCmd

class ResInstance;
// The windows' compiled-in texts: the module instance of their factory, menu part and commands.
const ResInstance* DbuWindowsResources();
