/*
 * Defines the debugger's options as global objects and enters them in a registry as one settings
 * set with three levels, 0 to 2. An option joins its switch, default value and dialog control ids
 * with a behaviour that can look at other options, so a check box can govern the edit beside it.
 * RegisterOptionSet builds the levels in turn: it fills level 0, then states for each later level
 * just what is added and removed. Options of the older levels therefore stay defined here though
 * the last level no longer holds them. The order in which options are added is also the order of
 * their arguments.
 */
#include "ide/targetdesc/debugger/ProbixOptionSet.h"

#include "ide/projectmanager/engine/options/COHUtil.h"
#include "ide/targetdesc/debugger/DbgSerialItems.h"

namespace probix {

namespace {

// Both switches must stay above the options, because the objects of one file are initialised from
// top to bottom and the options are built from these.
const COHSwitch kNone;
const COHSwitch kEmpty("");  // kind 1, no text: the behaviour's own arguments

}  // namespace

// The current set, in set order.
COHConf::Edit MemoryFill("MemoryFill", 1, {1238, 1237, 1248}, COHSwitch("-ef", ""), "FF", "FF",
                         new OCEmulator::Edit1Behavior);
// Control id 0 means that no dialog control is bound, so the user can't change this on a page; it
// starts as 1.
COHConf::Check ProbixMandatorySlave("ProbixMandatorySlave", 0, 0, kEmpty, uint8_t(1),
                                    new ODebuggerMandatory::behavior);
COHConf::Check CInput("CInput", 0, 0, kEmpty, uint8_t(1), new ODebuggerInputFile::behavior);
COHConf::Check CProcessor("CProcessor", 1, 0, kNone, uint8_t(0), new ODebuggerProcessor::behavior);
COHConf::Check RunToEnable("RunToEnable", 1, 2050, kNone, uint8_t(1));
// The name counts only while RunToEnable is checked. An empty name with the box checked still
// gives "/runto" followed by an empty argument.
COHConf::Edit RunToName("RunToName", 1, {2051}, COHSwitch("/runto", ""), "main", "main",
                        new util::ifChecked<COHConf::Edit>(RunToEnable));
COHConf::Check MacOverride("MacOverride", 0, std::vector<int>{2042, 2040}, kNone, kNone, 0, 0);
// The ids are the edit, no label, and the browse button. MacOverride decides whether "/setup" is
// passed.
COHConf::EditB MacFile("MacFile", 0, {2041, 0, 2043}, COHSwitch("/setup", ""), "", "", 1, "mac", 4,
                       "Macro Files (*.mac) | *.mac||", new ODebuggerSetupFile::behavior(MacOverride));
// This option and DDFFile refer to each other, and DDFFile is constructed only after this one. The
// behaviour's constructor must therefore do no more than keep the reference.
COHConf::Check DDFOverride("DDFOverride", 0, std::vector<int>{2046, 2044}, kNone, kNone, 0, 0,
                           new ODebuggerDevDescrFile::checkBehavior(DDFFile));
COHConf::EditB DDFFile("DDFFile", 0, {2045, 0, 2047}, kNone, "", "", 1, "ddf", 4,
                       "Device Desciption Files (*.ddf) | *.ddf||", new ODebuggerDevDescrFile::behavior(DDFOverride));
// The behaviour gets this very object, still under construction, and Driver, which is defined last
// in the file; neither may be used before start-up is over. Driver supplies the old fixed choice
// from which a level 1 setting derives its driver name.
COHConf::DynList DynDriver("DynDriver", 0, {2049, 2048}, {}, "MIMICDRV", "MIMICDRV",
                           new ODebuggerDriver::dynListBehavior(DynDriver, Driver));
COHConf::Check ProbixUseExtraOptions("ProbixUseExtraOptions", 0, 2060, kNone, uint8_t(0));
// The text is split into separate arguments at blanks and line ends, while a quoted part stays
// whole: --one two, then "three four" on another line, gives three arguments.
COHConf::Edit ProbixExtraOptions("ProbixExtraOptions", 0, {2062, 2061}, kEmpty, "", "",
                                 new ODebuggerExtraOptions::extraOptBehavior(ProbixUseExtraOptions));

// Levels 0 and 1 only.
COHConf::Radio TargetCCheck("TargetCCheck", 0, 3, {1227, 1229, 1226}, {kNone, COHSwitch("-c"), kNone}, 0, 0);
COHConf::Check SuppressLoad("SuppressLoad", 0, 1225, COHSwitch("--suppress_download"), uint8_t(0));
// The three buttons come first and their group box 1230 last. Switches go by button position:
// Internal -ei, External -ex, Extra -ea.
COHConf::Radio CPUSource("CPUSource", 0, 3, {1231, 1232, 1233, 1230},
                         {COHSwitch("-ei"), COHSwitch("-ex"), COHSwitch("-ea")}, 0, 0);
COHConf::Edit IntPeriod("IntPeriod", 1, {1235, 1234, 1236}, COHSwitch("-et", ""), "8", "8",
                        new OCEmulator::Edit2Behavior(CPUSource));
COHConf::List Port("Port", 0, {1211, 1210}, dbgserial::PortItems(), 0, 0);
// The values of these lists are positions, not texts: baud starts at position 11, the other serial
// lists at 0. Reordering the items would change the meaning of stored settings.
COHConf::List Baud("Baud", 0, {1213, 1212}, dbgserial::BaudItems(), 11, 11);
COHConf::List Parity("Parity", 0, {1215, 1214}, dbgserial::ParityItems(), 0, 0);
COHConf::List DataBits("DataBits", 0, {1217, 1216}, dbgserial::DataBitsItems(), 0, 0);
COHConf::List StopBits("StopBits", 0, {1219, 1218}, dbgserial::StopBitsItems(), 0, 0);
COHConf::List Handshake("Handshake", 0, {1221, 1220}, dbgserial::HandshakeItems(), 0, 0);
// Has no control of its own; its behaviour reads the port, baud and handshake lists.
COHConf::Check AAll("AAll", 1, 0, kNone, uint8_t(1), new OCAloptions::behavior(Port, Baud, Handshake));
COHConf::Check DoLogfile("DoLogfile", 0, 1222, kNone, uint8_t(0));
COHConf::EditB LogFile("LogFile", 0, {1223, 0, 1224}, COHSwitch("-sl", ""), "probixcomm.log", "probixcomm.log", 1,
                       "log", 4, "Log File (*.log) | *.log||", new OCLogfile::behavior(DoLogfile));
COHConf::Check EMUVerifyDownload("EMUVerifyDownload", 0, 1252, COHSwitch("--verify_download"), uint8_t(0));
COHConf::Edit OCGenericName("OCGenericName", 1, {0}, COHSwitch("/driver", ""), "customdrv.dll", "customdrv.dll");
COHConf::Edit OCGenericRtosName("OCGenericRtosName", 1, {0}, COHSwitch("/plugin", ""), "customrtos.dll",
                                "customrtos.dll");
COHConf::Edit OCGenericCommand("OCGenericCommand", 1, {0}, kEmpty, "", "");
COHConf::List RTOS("RTOS", 0, {0}, {{"None", 0, kNone, 0, "", {}}, {"Generic", 0, kNone, 1, "", {}}}, 0, 0);
// Shares controls 2049 and 2048 with DynDriver, so a level may hold only one of the two. Settings
// store the position, for example 2 for VADE II+, so items must keep their places. Positions 1 and
// 2 give the same "-d emu".
COHConf::List Driver("Driver", 0, {2049, 2048},
                     {{"Simulator", 0, COHSwitch("-d", "sim"), 0, "", {}},
                      {"REVIvez-i500", 0, COHSwitch("-d", "emu"), 1, "", {}},
                      {"VADE II+", 0, COHSwitch("-d", "emu"), 2, "", {}},
                      {"Generic", 0, COHSwitch("-d", "generic"), 3, "", {}}},
                     0, 0, new ODebuggerDriver::behavior);

// Levels must be declared in rising order, since add and remove act on the level that the last
// NextVersion opened.
void RegisterOptionSet(COHRegistryI& registry)
{
    DbgRememberRegistry(&registry);
    COHToolSettingsDescriptor& set = *registry.CreateIndependentSettingsDescriptor("Probix", 0);
    set.AddPage("DEBUGGER-SETUP");
    set.AddPage("DEBUGGER-EXTRAOPTIONS");
    auto add = [&](std::initializer_list<COHOptionDescriptor*> options) {
        for (COHOptionDescriptor* option : options)
            set.AddOption(option);
    };
    auto remove = [&](std::initializer_list<COHOptionDescriptor*> options) {
        for (COHOptionDescriptor* option : options)
            set.RemoveOption(option);
    };
    // This order fixes the argument order: the fill byte comes first and "/runto" stands before
    // "/setup" and "-p".
    add({TargetCCheck.Descriptor(), SuppressLoad.Descriptor(), MemoryFill.Descriptor(), CPUSource.Descriptor(),
         IntPeriod.Descriptor(), Port.Descriptor(), Baud.Descriptor(), Parity.Descriptor(), DataBits.Descriptor(),
         StopBits.Descriptor(), Handshake.Descriptor(), AAll.Descriptor(), DoLogfile.Descriptor(),
         LogFile.Descriptor(), OCGenericCommand.Descriptor(), OCGenericName.Descriptor(),
         OCGenericRtosName.Descriptor(), ProbixMandatorySlave.Descriptor(), CInput.Descriptor(),
         CProcessor.Descriptor(), RunToEnable.Descriptor(), RunToName.Descriptor(), MacOverride.Descriptor(),
         MacFile.Descriptor(), RTOS.Descriptor(), DDFOverride.Descriptor(), DDFFile.Descriptor(),
         Driver.Descriptor()});
    set.NextVersion();  // 1
    add({EMUVerifyDownload.Descriptor()});
    remove({TargetCCheck.Descriptor()});
    set.NextVersion();  // 2: the emulator's options move to its own tool, the driver list is built
    remove({Driver.Descriptor()});
    // This call also puts DynDriver into the set, as no add list names it. Level 2 ends with 13
    // options: ten kept from level 0, DynDriver and the two for extra arguments.
    set.SetSecondOption(DynDriver.Descriptor());
    add({ProbixUseExtraOptions.Descriptor(), ProbixExtraOptions.Descriptor()});
    remove({RTOS.Descriptor(), SuppressLoad.Descriptor(), CPUSource.Descriptor(), IntPeriod.Descriptor(),
            Port.Descriptor(), Baud.Descriptor(), Parity.Descriptor(), DataBits.Descriptor(), StopBits.Descriptor(),
            Handshake.Descriptor(), AAll.Descriptor(), DoLogfile.Descriptor(), LogFile.Descriptor(),
            OCGenericCommand.Descriptor(), OCGenericName.Descriptor(), OCGenericRtosName.Descriptor(),
            EMUVerifyDownload.Descriptor()});
}

}  // namespace probix
