#pragma once
#include "ide/projectmanager/engine/options/COHButtonKinds.h"
#include "ide/projectmanager/engine/options/COHDeclarators.h"
#include "ide/projectmanager/engine/options/COHRegistry.h"

// The option declarations of the SAM8 tool chain, defined once when the library is loaded.
// Behaviours of other options read them through these declarators.
namespace sam8 {

// General options.
extern COHConf::List GeneralProcessorVariant;
extern COHConf::List GeneralCodeModel;
extern COHConf::List OGeneralDataModel;
extern COHConf::Check GeneralEeprom;
extern COHConf::Radio GOutputBinary;
extern COHConf::Edit ExePath;
extern COHConf::Edit ObjPath;
extern COHConf::Edit ListPath;
extern COHConf::List GenRuntimeLibSelect;
extern COHConf::List GenRuntimeLibSelectSlave;
extern COHConf::Edit GenRTDescription;
extern COHConf::EditB GenRTConfigPath;
extern COHConf::EditB GenRTLibraryPath;
extern COHConf::List GenLibInFormatter;
extern COHConf::Edit GenLibInFormatterDescription;
extern COHConf::List GenLibOutFormatter;
extern COHConf::Edit GenLibOutFormatterDescription;
extern COHConf::Edit GeneralStack;

// The text of one character with code 1 that marks a value not yet set: the option's
// behaviour supplies the effective value on first use.
inline const char kUnsetMarker[] = "\x01";

// The value of the item selected in a list option (-1 when the selection has no item).
int SelectedValue(const COHConf::List& list, COHOptionMediator& context);
// Makes the item of a value available or not; true when that changed the flag.
bool SetItemAvailable(const COHConf::List& list, COHConf::MultiState<unsigned int>& state, int value, bool available);

}  // namespace sam8

namespace sam8 {

// Librarian options.
extern COHConf::Check PACKOOutOverride;
extern COHConf::Edit PACKOOutputFile;  // the option named "OutputFile"
extern COHConf::Edit PACKOInputs;

// The linker options this descriptor declares itself.
extern COHConf::Check LibOverride;
extern COHConf::Check LibIgnore;
extern COHConf::EditB LibFile;
extern COHConf::EditB LibFileSlave;
extern COHConf::Check JoinexStackSize;
extern COHConf::Check JoinexRTLibraryFile;
extern COHConf::Check OJoinexLibIOConfig;
extern COHConf::Check JoinexUseExtraOptions;
extern COHConf::Edit JoinexExtraOptions;

// The registry the librarian's option set was last declared in; the librarian's output path
// reads the General option "ExePath" through it.
COHRegistryI* LibrarianRegistry();
void SetLibrarianRegistry(COHRegistryI* registry);

}  // namespace sam8

namespace sam8 {

// Assembler options.
extern COHConf::Check ACaseSensitivity, AMultibyteSupport, Debug, AList, AListHeader, AListing, Includes, MacDefs,
    MacExps, MacExec, OnlyAssed, MultiLine, AXRef, AXRefDefines, AXRefInternal, AXRefDual, PageLengthCheck,
    AIgnoreStdInclude, AMaxErrOn, AExtraOptionsCheck, IProcessor, AObjPrefix, ANoIfdefMatching, IncExterns,
    MakeLibrary, OnlyActive;
extern COHConf::List MacroChars;
extern COHConf::Edit PageLength, TabSpacing, AStdIncludes, AUserIncludes, ADefines, AWarnOne, AWarnRange1,
    AWarnRange2, AMaxErrNum, AExtraOptions, OAutputFile, AIncludes;
extern COHConf::Radio AWarnEnable, AWarnWhat;

// The value of an option that an older settings version lacked.
inline const char kUninitialized[] = "###Uninitialized###";

}  // namespace sam8

namespace sam8 {

// The linker options shared with the project converter (the common linker option family).
extern COHConf::Check XOutOverride, AlwaysOutput, NoRangeCheck, NoWarnings, OverlapWarnings, NoGlobalCheck, XList,
    SegmentMap, XclOverride, DoFill, DoCrc, SuppressAllWarn, xcLibOverride, xcLibIgnore, IncludeSuppressed,
    ModuleSummary, xcUseProgramEntryLabel, RuntimeControl, IoEmulation, AllowExtraOutput, GenerateExtraOutput,
    XExtraOutOverride, xcOverrideProgramEntryLabel, BufferedTermOutput, OverlaySystemMap, LinkerPageLengthCheck;
extern COHConf::Edit LinkerOutputFile, SecondaryOutputFile, XDefines, LinkerPageLength, XIncludes, WarningData,
    FillerByte, CrcPoly, SuppressDiags, TreatAsWarn, TreatAsErr, xcProgramEntryLabel, ExtraOutputFile,
    RawBinarySymbol, RawBinarySegment, RawBinaryAlign, CrcAlign, CrcInitialValue;
extern COHConf::EditB XclFileSlave, xcLibFile, RawBinaryFile;
extern COHConf::EditButton XclFile;
extern COHConf::Radio DebugInfo, ListSymbols, ModuleStatus, WarningAlternatives, CrcAlgo, RangeCheckAlternatives,
    DebugInformation, xcProgramEntryLabelSelect, ListOutputFormat;
extern COHConf::List OutputFormat, FormatVariant, CrcSize, CrcCompl, ModuleLocalSym, CrcBitOrder, ExtraOutputFormat,
    ExtraFormatVariant;

// The runtime library of the target: "cl", the core, the code and data models, "e" with EEPROM.
std::string DefaultLibraryName(COHOptionMediator& context);

}  // namespace sam8
