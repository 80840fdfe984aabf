/*
 * Rebuilds the option sets level by level, so that the registry can describe settings stored at
 * any of those levels. Each tool starts at level 0; NextVersion opens the next level, and the
 * options added or removed after it make up that level's change. RegisterOptionSets runs the tools
 * in a fixed order, with the last part depending on whether the project builds a library. The
 * compiler's registration also records its progress in flags that the library entries read at
 * unload.
 */
#include "ide/targetdesc/projconv/ProjconvOptionSets.h"

#include "ide/projectmanager/engine/options/COHRegistry.h"
#include "ide/targetdesc/Sam8CompilerOptions.h"
#include "ide/targetdesc/Sam8Options.h"
#include "ide/targetdesc/debugger/DbgBehaviors.h"
#include "ide/targetdesc/debugger/ProbixOptionSet.h"
#include "ide/targetdesc/projconv/ProjconvLibrarian.h"

namespace projconv {

namespace {

// One copy for the loaded module. The flags are set and never cleared, so they tell what has run
// since load, not what the latest registration did.
CompilerSteps gSteps;

// Pages are added in the order given, which is the order the tests expect to read back.
void AddPages(COHSettingsDescriptor& descriptor, std::initializer_list<const char*> pages)
{
    for (const char* page : pages)
        descriptor.AddPage(page);
}

// The fold over the comma operator runs from left to right, so options are registered in the order
// written. The declarators may be of different types as long as each has a Descriptor().
template <typename... Declarators>
void AddOptions(COHSettingsDescriptor& descriptor, const Declarators&... options)
{
    (descriptor.AddOption(options.Descriptor()), ...);
}

// Stays at level 0. The three directory options go in through setters of their own instead of
// AddOptions, since each fills a particular role in the general settings.
void RegisterGeneral(COHRegistryI& registry)
{
    using namespace sam8;
    COHGeneralSettingsDescriptor& general = *registry.CreateGeneralSettingsDescriptor(0);
    AddPages(general, {"GENERAL-TARGET"});
    AddOptions(general, GeneralProcessorVariant, GeneralCodeModel, OGeneralDataModel, GeneralEeprom, GeneralStack);
    AddPages(general, {"GENERAL-TARGET-DIR"});
    general.SetExePathOption(&ExePath.Desc());
    general.SetObjPathOption(&ObjPath.Desc());
    general.SetListPathOption(&ListPath.Desc());
}

// Ends at level 6. An option moved to another level, or a NextVersion call taken out, would change
// what a stored level number means.
void RegisterCompiler(COHRegistryI& registry)
{
    using namespace sam8;
    COHToolSettingsDescriptor& compiler = *registry.CreateTranslatorSettingsDescriptor("QUILLC", 0);
    AddPages(compiler,
             {"COMPILER-LANGUAGE", "COMPILER-CODE", "COMPILER-OUTPUT", "CC-LIST", "CC-PREPROCESSOR", "CC-DIAGNOSTICS"});
    // The options in the order the SAM8 descriptor declares them, which is the order their
    // arguments take once a converted project is read with it.
    AddOptions(compiler, CompilerDisableExtensions, CompilerStrictIsoAnsi, CompilerSignedChar, CompilerEeprom,
               CompilerTinyFuncRt, CompilerOptSizeSpeed, CompilerOptimization, CompilerAllowList,
               CompilerMakeLibraryModule, CompilerObjUseModuleName, CompilerObjModuleName, CompilerDebugInfo,
               CompilerProcessor, CompilerObjPrefix, CompilerEeprom, CompilerCodeModel, CompilerDataModel);
    AddOptions(compiler, CCIncludePaths, CCDefines, CCPreprocFile, CCPreprocComments, CCPreprocLine, CCListCFile,
               CCListCMnemonics, CCListCMessages, CCListAssFile, CCListAssSource, CCEnableRemarks, CCDiagSuppress,
               CCDiagRemark, CCDiagWarning, CCDiagError);
    // Each flag is set only after its options have been added, so leaving early through an
    // exception keeps it false. With this one true and a later one false, the unload check reports
    // the set as incomplete.
    gSteps.common = true;
    compiler.NextVersion();  // 1
    AddOptions(compiler, CCDiagWarnAreErr);
    gSteps.warningsAreErrors = true;
    compiler.NextVersion();  // 2
    AddOptions(compiler, CompilerConstRom);
    compiler.NextVersion();  // 3
    AddOptions(compiler, CompilerMultibyte);
    compiler.NextVersion();  // 4
    AddOptions(compiler, CompilerDataAlign);
    // No options follow this call, but it still counts. Without it the runtime information option
    // would sit at level 5 and the tool would end at 5 instead of 6.
    compiler.NextVersion();  // 5: no change
    compiler.NextVersion();  // 6
    AddOptions(compiler, CCCompilerRuntimeInfo);
    gSteps.runtimeInfo = true;
}

// Has no NextVersion call, so the whole assembler set belongs to level 0.
void RegisterAssembler(COHRegistryI& registry)
{
    using namespace sam8;
    COHToolSettingsDescriptor& assembler = *registry.CreateTranslatorSettingsDescriptor("QUILLA", 0);
    AddOptions(assembler, IProcessor, AObjPrefix);
    AddPages(assembler, {"ASM-LANGUAGE"});
    AddOptions(assembler, ACaseSensitivity, ANoIfdefMatching, IncExterns, MacroChars, MakeLibrary, Debug);
    AddPages(assembler, {"ASM-OUTPUT"});
    AddPages(assembler, {"ASM-LIST"});
    AddOptions(assembler, AList, AListHeader, AListing, Includes, OnlyActive, MacDefs, MacExps, MacExec, OnlyAssed,
               MultiLine, PageLengthCheck, PageLength, TabSpacing, AXRef, AXRefDefines, AXRefInternal, AXRefDual);
    AddPages(assembler, {"ASM-PREPROCESSSOR"});
    AddOptions(assembler, AIncludes, ADefines);
    AddPages(assembler, {"ASM-DIAGNOSTICS"});
    AddOptions(assembler, AWarnEnable, AWarnWhat, AWarnOne, AWarnRange1, AWarnRange2);
}

// Builds level 0 and then 13 changes. An option's lifetime runs from the level that adds it to the
// one before its removal, so the option list of a level is the result of all steps up to it, in
// this order.
void RegisterLinker(COHRegistryI& registry)
{
    using namespace sam8;
    COHToolSettingsDescriptor& linker = *registry.CreateLinkerSettingsDescriptor("JOINEX", 0);
    AddOptions(linker, LibOverride, LibIgnore, LibFile, LibFileSlave);
    AddOptions(linker, XOutOverride);
    // The output file is registered through its own setter, between the override option and the
    // rest.
    linker.SetOutputOption(LinkerOutputFile.Descriptor());
    AddOptions(linker, DebugInfo, OutputFormat, FormatVariant, SecondaryOutputFile, XDefines, AlwaysOutput,
               NoRangeCheck, NoWarnings, OverlapWarnings, NoGlobalCheck, XList, SegmentMap, ListSymbols,
               LinkerPageLengthCheck, LinkerPageLength, XIncludes, ModuleStatus);
    AddPages(linker, {"JOINEX-OUTPUT", "JOINEX-EXTRA-OUTPUT", "JOINEX-DEFINE", "JOINEX-ERROR", "JOINEX-LIST",
                      "JOINEX-INCLUDE", "JOINEX-PROCESSING"});
    AddOptions(linker, XclOverride, XclFile, XclFileSlave);

    // Takes the options out of the linker's current level; the calls below therefore come after
    // the NextVersion whose change they belong to.
    auto remove = [&](std::initializer_list<COHOptionDescriptor*> options) {
        for (COHOptionDescriptor* option : options)
            linker.RemoveOption(option);
    };
    linker.NextVersion();  // 1
    // The single NoWarnings option gives way to a choice with data. That pair lasts for levels 1
    // and 2 and is itself replaced at level 3 by separate options for suppressing and
    // reclassifying diagnostics.
    remove({NoWarnings.Descriptor()});
    AddOptions(linker, WarningAlternatives, WarningData, DoFill, FillerByte, DoCrc, CrcSize, CrcAlgo, CrcPoly,
               CrcCompl);
    linker.NextVersion();  // 2
    remove({NoRangeCheck.Descriptor()});
    AddOptions(linker, RangeCheckAlternatives);
    linker.NextVersion();  // 3
    remove({WarningAlternatives.Descriptor(), WarningData.Descriptor()});
    AddOptions(linker, SuppressAllWarn, SuppressDiags, TreatAsWarn, TreatAsErr, ModuleLocalSym);
    linker.NextVersion();  // 4
    AddOptions(linker, CrcBitOrder, JoinexStackSize);
    linker.NextVersion();  // 5
    AddOptions(linker, xcLibOverride, xcLibFile, xcLibIgnore);
    linker.NextVersion();  // 6
    AddOptions(linker, IncludeSuppressed);
    linker.NextVersion();  // 7
    AddOptions(linker, ModuleSummary);
    linker.NextVersion();  // 8
    // The three xcLib options were added at level 5, so they exist at levels 5 to 7. DebugInfo,
    // present from level 0, makes way for DebugInformation.
    remove({DebugInfo.Descriptor(), xcLibOverride.Descriptor(), xcLibFile.Descriptor(), xcLibIgnore.Descriptor()});
    AddOptions(linker, xcUseProgramEntryLabel, xcProgramEntryLabel, DebugInformation, RuntimeControl, IoEmulation);
    linker.NextVersion();  // 9
    // This option was added one step earlier and so exists at level 8 alone, while
    // xcProgramEntryLabel stays on beside the new override option.
    remove({xcUseProgramEntryLabel.Descriptor()});
    AddOptions(linker, AllowExtraOutput, GenerateExtraOutput, XExtraOutOverride, ExtraOutputFile, ExtraOutputFormat,
               ExtraFormatVariant, xcOverrideProgramEntryLabel, xcProgramEntryLabelSelect);
    linker.NextVersion();  // 10
    AddOptions(linker, ListOutputFormat);
    linker.NextVersion();  // 11
    AddOptions(linker, BufferedTermOutput);
    linker.NextVersion();  // 12
    AddOptions(linker, OverlaySystemMap, RawBinaryFile, RawBinarySymbol, RawBinarySegment, RawBinaryAlign);
    linker.NextVersion();  // 13
    AddOptions(linker, CrcAlign, CrcInitialValue);
}

// Called for applications only, so a library registration neither remembers the registry here nor
// gets a debugger set.
void RegisterDebugger(COHRegistryI& registry)
{
    using namespace probix;
    // The debugger's behaviours read the General options through the registry.
    DbgRememberRegistry(&registry);
    COHToolSettingsDescriptor& debugger = *registry.CreateIndependentSettingsDescriptor("PROBIX", 0);
    AddPages(debugger, {"DEBUGGER-SETUP", "DEBUGGER-EMULATOR", "DEBUGGER-COMMUNICATION", "GENERIC"});
    AddOptions(debugger, CProcessor, RunToEnable, RunToName, RTOS, MacOverride, MacFile, Driver, CInput, DDFOverride,
               DDFFile, SuppressLoad, TargetCCheck, MemoryFill, CPUSource, IntPeriod, Port, Baud, Parity, DataBits,
               StopBits, Handshake, AAll, DoLogfile, LogFile, OCGenericCommand, OCGenericName, OCGenericRtosName);
    debugger.NextVersion();  // 1
    // TargetCCheck thus exists at level 0 only, and EMUVerifyDownload from level 1 on.
    debugger.RemoveOption(TargetCCheck.Descriptor());
    AddOptions(debugger, EMUVerifyDownload);
}

}  // namespace

// Returns a reference to the live flags, not a snapshot: a caller that keeps it sees steps
// completed later.
const CompilerSteps& CompilerStepsDone() { return gSteps; }

// The order is visible from outside: the tests read the registry's members by index and expect
// QUILLC, QUILLA, then PACKO or JOINEX and PROBIX.
void RegisterOptionSets(COHRegistryI& registry, bool library)
{
    RegisterGeneral(registry);
    RegisterCompiler(registry);
    RegisterAssembler(registry);
    if (library) {
        RegisterLibrarian(registry);
    } else {
        RegisterLinker(registry);
        RegisterDebugger(registry);
    }
}

}  // namespace projconv
