#pragma once
#include <span>

#include "common/resources/ResDialog.h"
#include "ide/targetdesc/debugger/DbgBehaviors.h"

// The option set of the emulator driver tool "PODLINK": download, CPU clock, memory fill and
// the serial link to the pod. The names carry the prefix "EMU" so that they never meet the
// options of the debugger's earlier levels, which once held the same settings.
namespace podlink {

extern COHConf::Check EMUSuppressLoad, EMUAAll, EMUDoLogfile, EMUMandatory, EMUFlashDebug, EMUVerifyDownload;
extern COHConf::Radio EMUTargetCCheck, EMUCPUSource;
extern COHConf::Edit EMUMemoryFill, EMUIntPeriod;
extern COHConf::List EMUPort, EMUBaud, EMUParity, EMUDataBits, EMUStopBits, EMUHandshake;
extern COHConf::EditB EMULogFile;

void RegisterOptionSet(COHRegistryI& registry);

// DEBUGGER-EMULATOR and DEBUGGER-COMMUNICATION.
extern const std::span<const ResDialog> kPages;

}  // namespace podlink
