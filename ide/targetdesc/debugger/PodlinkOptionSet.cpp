/*
 * Declares the emulator driver's options with their control ids, switches and starting values, and
 * registers them on two pages. Options with a plain switch need no code of their own; the others
 * get a behaviour that checks the text, enables the field or builds the arguments. Behaviours that
 * depend on another option hold a reference to it, so these globals must live as long as the
 * behaviours do.
 */
#include "ide/targetdesc/debugger/PodlinkOptionSet.h"

#include "ide/targetdesc/debugger/DbgSerialItems.h"

namespace podlink {

namespace {

// For choices and boxes that have no switch of their own.
const COHSwitch kNone;

}  // namespace

COHConf::Check EMUSuppressLoad("EMUSuppressLoad", 0, 1225, COHSwitch("--suppress_download"), uint8_t(0));
// Just the middle choice carries a switch, "-c".
COHConf::Radio EMUTargetCCheck("EMUTargetCCheck", 0, 3, {1227, 1229, 1226}, {kNone, COHSwitch("-c"), kNone}, 0, 0);
COHConf::Edit EMUMemoryFill("EMUMemoryFill", 1, {1238, 1237, 1248}, COHSwitch("-ef", ""), "FF", "FF",
                            new OCEmulator::Edit1Behavior);
COHConf::Radio EMUCPUSource("EMUCPUSource", 0, 3, {1231, 1232, 1233, 1230},
                            {COHSwitch("-ei"), COHSwitch("-ex"), COHSwitch("-ea")}, 0, 0);
// Enabled at the start, since EMUCPUSource begins at 0, the "-ei" choice. The starting "8" lies
// within the accepted 2 to 1000.
COHConf::Edit EMUIntPeriod("EMUIntPeriod", 1, {1235, 1234, 1236}, COHSwitch("-et", ""), "8", "8",
                           new OCEmulator::Edit2Behavior(EMUCPUSource));
COHConf::List EMUPort("EMUPort", 0, {1211, 1210}, dbgserial::PortItems(), 0, 0);
// Position 11 is the last item, 115200.
COHConf::List EMUBaud("EMUBaud", 0, {1213, 1212}, dbgserial::BaudItems(), 11, 11);
COHConf::List EMUParity("EMUParity", 0, {1215, 1214}, dbgserial::ParityItems(), 0, 0);
COHConf::List EMUDataBits("EMUDataBits", 0, {1217, 1216}, dbgserial::DataBitsItems(), 0, 0);
COHConf::List EMUStopBits("EMUStopBits", 0, {1219, 1218}, dbgserial::StopBitsItems(), 0, 0);
COHConf::List EMUHandshake("EMUHandshake", 0, {1221, 1220}, dbgserial::HandshakeItems(), 0, 0);
// Carries the whole serial set-up as one argument, which is why the lists above have no switches.
COHConf::Check EMUAAll("EMUAAll", 1, 0, kNone, uint8_t(1), new OCAloptions::behavior(EMUPort, EMUBaud, EMUHandshake));
COHConf::Check EMUDoLogfile("EMUDoLogfile", 0, 1222, kNone, uint8_t(0));
// Starts disabled, because EMUDoLogfile starts at 0.
COHConf::EditB EMULogFile("EMULogFile", 0, {1223, 0, 1224}, COHSwitch("-sl", ""), "probixcomm.log", "probixcomm.log",
                          1, "log", 4, "Log File (*.log) | *.log||", new OCLogfile::behavior(EMUDoLogfile));
COHConf::Check EMUMandatory("EMUMandatory", 0, 1248, COHSwitch(""), uint8_t(1), new OProbixEmuMandatory::behavior);
COHConf::Check EMUFlashDebug("EMUFlashDebug", 0, 1251, COHSwitch("--flash_debugging"), uint8_t(0));
COHConf::Check EMUVerifyDownload("EMUVerifyDownload", 0, 1252, COHSwitch("--verify_download"), uint8_t(0));

void RegisterOptionSet(COHRegistryI& registry)
{
    COHToolSettingsDescriptor& set = *registry.CreateIndependentSettingsDescriptor("PODLINK", 0);
    set.AddPage("DEBUGGER-EMULATOR");
    set.AddPage("DEBUGGER-COMMUNICATION");
    for (COHOptionDescriptor* option :
         {EMUSuppressLoad.Descriptor(), EMUTargetCCheck.Descriptor(), EMUMemoryFill.Descriptor(),
          EMUCPUSource.Descriptor(), EMUIntPeriod.Descriptor(), EMUPort.Descriptor(), EMUBaud.Descriptor(),
          EMUParity.Descriptor(), EMUDataBits.Descriptor(), EMUStopBits.Descriptor(), EMUHandshake.Descriptor(),
          EMUAAll.Descriptor(), EMUDoLogfile.Descriptor(), EMULogFile.Descriptor(), EMUMandatory.Descriptor()})
        set.AddOption(option);
    // The order counts from here on: an option moved across a NextVersion call would be declared
    // in a different version of the set.
    set.NextVersion();  // 1
    set.AddOption(EMUFlashDebug.Descriptor());
    set.NextVersion();  // 2
    set.AddOption(EMUVerifyDownload.Descriptor());
}

}  // namespace podlink
