#pragma once
#include <string>

#include "common/resources/ResInstance.h"

// The texts of the Call Stack, Disassembly and Register windows, by their resource ids.
namespace DgCodeTexts {
enum : unsigned {
    kRegisterTitle = 19464,
    kDisassemblyTitle = 19465,
    kCallStackTitle = 19467,
    kToggleCategoryBreakpoint = 19471,
    kToggleEnabled = 19472,
    kUnavailableLine = 19478,
    kCopy = 19479,
    kSetNextStatement = 19483,
    kUnavailableRegisters = 19486,
    kMixedMode = 19488,
    kCallStackFactory = 19565,
    kInvalidRegisterValue = 19566,
    kRegisterWriteFailed = 19567,
    // Menu labels of this module's own.
    kGoToFrame = 19580,
    kShowArguments = 19581,
    kToggleBreakpoint = 19582,
    kDisassemblyFactory = 19583,
    kRegisterFactory = 19584,
    kGoToPc = 19585,
    kFilterFiles = 19568,
    kFilterDialogTitle = 19569,
    kFilterPageTitle = 19586,
    kUseFilter = 19587,
    kOverrideBase = 19588,
    kNewGroup = 19589,
    kNewGroupTitle = 19590,
    kNewGroupName = 19591,
};
}  // namespace DgCodeTexts

const ResInstance* DgCodeResources();
std::string DgCodeText(unsigned id);
