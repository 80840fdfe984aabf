#pragma once
#include <span>

#include "common/resources/ResDialog.h"
#include "ide/targetdesc/debugger/DbgBehaviors.h"

// The option set of the debugger tool "Probix": where a debug session stops after the download,
// its setup macro and device description files, the driver it uses and the user's extra
// arguments. Levels 0 and 1 also held the emulator's link and download options and a fixed
// driver choice; their declarations stay so that settings stored then can be read.
namespace probix {

extern COHConf::Edit MemoryFill;
extern COHConf::Check ProbixMandatorySlave, CInput, CProcessor, RunToEnable, MacOverride, DDFOverride,
    ProbixUseExtraOptions;
extern COHConf::Edit RunToName, ProbixExtraOptions;
extern COHConf::EditB MacFile, DDFFile;
extern COHConf::DynList DynDriver;

// Levels 0 and 1 only.
extern COHConf::Radio TargetCCheck, CPUSource;
extern COHConf::Check SuppressLoad, AAll, DoLogfile, EMUVerifyDownload;
extern COHConf::Edit IntPeriod, OCGenericName, OCGenericRtosName, OCGenericCommand;
extern COHConf::List Port, Baud, Parity, DataBits, StopBits, Handshake, RTOS, Driver;
extern COHConf::EditB LogFile;

// Declares the set in the registry, which the behaviours remember for the General options.
void RegisterOptionSet(COHRegistryI& registry);

// The set's two pages, DEBUGGER-SETUP and DEBUGGER-EXTRAOPTIONS.
extern const std::span<const ResDialog> kPages;

}  // namespace probix
