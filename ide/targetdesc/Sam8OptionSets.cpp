/*
 * Registers the option sets of the General settings and the four tools with the engine's registry,
 * together with their dialog pages. Each Declare function creates one descriptor, adds pages by
 * name and options by descriptor, and names the output option where the set has one. For the
 * compiler, assembler and linker, calls to NextVersion split the additions and removals into
 * numbered levels, so the order of statements there is the version history itself. Moving a line
 * across a NextVersion call changes the level at which an option appears or disappears. The
 * librarian step also stores the registry, which the librarian's output path later uses to look up
 * "ExePath".
 */
#include "ide/targetdesc/Sam8OptionSets.h"

#include "ide/targetdesc/Sam8CompilerOptions.h"
#include "ide/targetdesc/Sam8Options.h"

namespace {

// Pages are added in list order. The names must match the first field of an entry in the dialog
// table of Sam8Pages.cpp.
void AddPages(COHSettingsDescriptor& descriptor, std::initializer_list<const char*> pages)
{
    for (const char* page : pages)
        descriptor.AddPage(page);
}

// The fold over the comma operator runs left to right, so options are added exactly in the order
// written at the call.
template <typename... Declarators>
void AddOptions(COHSettingsDescriptor& descriptor, const Declarators&... options)
{
    (descriptor.AddOption(options.Descriptor()), ...);
}

// This set stays at its first level: there is no NextVersion call. The three output folders are
// not passed to AddOptions but through their own setters, and "ExePath" is the one the librarian
// reads back by name.
void DeclareGeneral(COHRegistryI& registry)
{
    using namespace sam8;
    COHGeneralSettingsDescriptor& general = *registry.CreateGeneralSettingsDescriptor(0);
    AddPages(general, {"GENERAL-TARGET", "GENERAL-OUTPUT", "GENERAL-LIBRARY", "GENERAL-LIBRARY-OPTIONS",
                       "GENERAL-STACK-HEAP"});
    AddOptions(general, GeneralProcessorVariant, GeneralCodeModel, OGeneralDataModel, GeneralEeprom, GOutputBinary);
    general.SetExePathOption(&ExePath.Desc());
    general.SetObjPathOption(&ObjPath.Desc());
    general.SetListPathOption(&ListPath.Desc());
    AddOptions(general, GenRuntimeLibSelect, GenRuntimeLibSelectSlave, GenRTDescription, GenRTConfigPath,
               GenRTLibraryPath, GenLibInFormatter, GenLibInFormatterDescription, GenLibOutFormatter,
               GenLibOutFormatterDescription, GeneralStack);
}

// Builds levels 0 to 9. The first two AddOptions calls form level 0; after that, an option that is
// replaced is removed and its successor added within the same level.
void DeclareCompiler(COHRegistryI& registry)
{
    using namespace sam8;
    COHToolSettingsDescriptor& compiler = *registry.CreateTranslatorSettingsDescriptor("QUILLC", 0);
    AddPages(compiler, {"COMPILER-LANGUAGE", "COMPILER-CODE", "COMPILER-OPTIMIZATIONS", "COMPILER-OUTPUT", "CC-LIST",
                        "CC-PREPROCESSOR", "CC-DIAGNOSTICS", "COMMON-EXTRAOPTIONS"});
    AddOptions(compiler, CompilerDisableExtensions, CompilerStrictIsoAnsi, CompilerSignedChar, CompilerEeprom,
               CompilerTinyFuncRt, CompilerOptSizeSpeed, CompilerOptimization, CompilerAllowList,
               CompilerMakeLibraryModule, CompilerObjUseModuleName, CompilerObjModuleName, CompilerDebugInfo,
               CompilerProcessor, CompilerObjPrefix, CompilerEeprom, CompilerCodeModel, CompilerDataModel);
    // The common compiler options come in five steps; the later ones each open a level.
    AddOptions(compiler, CCIncludePaths, CCDefines, CCPreprocFile, CCPreprocComments, CCPreprocLine, CCListCFile,
               CCListCMnemonics, CCListCMessages, CCListAssFile, CCListAssSource, CCEnableRemarks, CCDiagSuppress,
               CCDiagRemark, CCDiagWarning, CCDiagError);
    compiler.NextVersion();  // 1: common step 2
    AddOptions(compiler, CCDiagWarnAreErr);
    compiler.NextVersion();  // 2
    AddOptions(compiler, CompilerConstRom);
    compiler.NextVersion();  // 3
    AddOptions(compiler, CompilerMultibyte);
    compiler.NextVersion();  // 4
    AddOptions(compiler, CompilerDataAlign);
    // The empty level holds its number. Dropping this call would move the following levels down by
    // one, so common step 3 would land on 5 instead of 6.
    compiler.NextVersion();  // 5: no change
    compiler.NextVersion();  // 6: common step 3
    AddOptions(compiler, CCCompilerRuntimeInfo);
    compiler.NextVersion();  // 7: common step 4
    AddOptions(compiler, PreInclude);
    compiler.NextVersion();  // 8: common step 5
    // CCIncludePaths therefore belongs to levels 0 to 7, and from level 8 the three include
    // options below take over.
    compiler.RemoveOption(CCIncludePaths.Descriptor());
    AddOptions(compiler, CCIncludePath2, CCStdIncCheck, CCStdIncludePath);
    compiler.NextVersion();  // 9
    AddOptions(compiler, TcxUseExtraOptions, TcxExtraOptions);
    // Level 9 trades older options for new ones: the two conformance checks give way to
    // TcxLanguageConformance, the signed char check to TcxCharIs, and the library module check to
    // the module type options.
    compiler.RemoveOption(CompilerDisableExtensions.Descriptor());
    compiler.RemoveOption(CompilerStrictIsoAnsi.Descriptor());
    AddOptions(compiler, TcxLanguageConformance);
    compiler.RemoveOption(CompilerSignedChar.Descriptor());
    AddOptions(compiler, TcxCharIs);
    compiler.RemoveOption(CompilerMakeLibraryModule.Descriptor());
    AddOptions(compiler, TcxModuleTypeOverride, TcxModuleType, TcxOptSizeOrSpeedSlave, TcxOptimizationLevelSlave,
               TcxRequirePrototypes);
    // The output file goes in through SetOutputOption and is not among the options added above.
    // The assembler, linker and librarian handle theirs in the same way.
    compiler.SetOutputOption(TcxOutputFile.Descriptor());
}

// Builds levels 0 to 2. AIncludes exists only at level 0; level 1 replaces it with three include
// options and adds the extra options, and level 2 adds the error limit and multibyte support.
void DeclareAssembler(COHRegistryI& registry)
{
    using namespace sam8;
    COHToolSettingsDescriptor& assembler = *registry.CreateTranslatorSettingsDescriptor("QUILLA", 0);
    AddPages(assembler, {"ASM-LANGUAGE", "ASM-OUTPUT", "ASM-LIST", "ASM-PREPROCESSOR", "ASM-DIAGNOSTICS",
                         "COMMON-EXTRAOPTIONS"});
    AddOptions(assembler, IProcessor, AObjPrefix, ACaseSensitivity, ANoIfdefMatching, IncExterns, MacroChars,
               MakeLibrary, Debug, AList, AListHeader, AListing, Includes, OnlyActive, MacDefs, MacExps, MacExec,
               OnlyAssed, MultiLine, PageLengthCheck, PageLength, TabSpacing, AXRef, AXRefDefines, AXRefInternal,
               AXRefDual, AIncludes, ADefines, AWarnEnable, AWarnWhat, AWarnOne, AWarnRange1, AWarnRange2);
    assembler.NextVersion();
    AddOptions(assembler, AExtraOptionsCheck, AExtraOptions);
    assembler.RemoveOption(AIncludes.Descriptor());
    AddOptions(assembler, AIgnoreStdInclude, AStdIncludes, AUserIncludes);
    assembler.SetOutputOption(OAutputFile.Descriptor());
    assembler.NextVersion();
    AddOptions(assembler, AMaxErrOn, AMaxErrNum);
    // These four were added at level 0 and end here, so they belong to levels 0 and 1 only. Their
    // declarators must remain defined for the older levels.
    for (COHOptionDescriptor* old : {ANoIfdefMatching.Descriptor(), IncExterns.Descriptor(), MakeLibrary.Descriptor(),
                                     OnlyActive.Descriptor()})
        assembler.RemoveOption(old);
    AddOptions(assembler, AMultibyteSupport);
}

// Builds levels 0 to 14. The options come from two sources, the common linker family and this
// descriptor's own declarations, and they share one sequence of levels.
void DeclareLinker(COHRegistryI& registry)
{
    using namespace sam8;
    COHToolSettingsDescriptor& linker = *registry.CreateLinkerSettingsDescriptor("JOINEX", 0);
    AddOptions(linker, LibOverride, LibIgnore, LibFile, LibFileSlave);
    // The common linker options, then this descriptor's changes through the version hook.
    AddOptions(linker, XOutOverride);
    linker.SetOutputOption(LinkerOutputFile.Descriptor());
    AddOptions(linker, DebugInfo, OutputFormat, FormatVariant, SecondaryOutputFile, XDefines, AlwaysOutput,
               NoRangeCheck, NoWarnings, OverlapWarnings, NoGlobalCheck, XList, SegmentMap, ListSymbols,
               LinkerPageLengthCheck, LinkerPageLength, XIncludes, ModuleStatus);
    AddPages(linker, {"JOINEX-OUTPUT", "JOINEX-EXTRA-OUTPUT", "JOINEX-DEFINE", "JOINEX-ERROR", "JOINEX-LIST",
                      "JOINEX-INCLUDE", "JOINEX-PROCESSING"});
    AddOptions(linker, XclOverride, XclFile, XclFileSlave);
    AddPages(linker, {"COMMON-EXTRAOPTIONS"});

    // Captures the linker by reference and acts on the level that is open at the time of the call,
    // so its place among the NextVersion calls matters.
    auto remove = [&](std::initializer_list<COHOptionDescriptor*> options) {
        for (COHOptionDescriptor* option : options)
            linker.RemoveOption(option);
    };
    linker.NextVersion();  // 1
    remove({NoWarnings.Descriptor()});
    AddOptions(linker, WarningAlternatives, WarningData, DoFill, FillerByte, DoCrc, CrcSize, CrcAlgo, CrcPoly,
               CrcCompl);
    linker.NextVersion();  // 2
    remove({NoRangeCheck.Descriptor()});
    AddOptions(linker, RangeCheckAlternatives);
    linker.NextVersion();  // 3
    // Both options arrived at level 1, so they live through levels 1 and 2 and are then replaced
    // by the suppress and treat-as lists.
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
    // The three xcLib options came in at level 5 and last through level 7. DebugInfo has been
    // there since level 0 and makes way for DebugInformation.
    remove({DebugInfo.Descriptor(), xcLibOverride.Descriptor(), xcLibFile.Descriptor(), xcLibIgnore.Descriptor()});
    AddOptions(linker, xcUseProgramEntryLabel, xcProgramEntryLabel, DebugInformation, RuntimeControl, IoEmulation);
    linker.NextVersion();  // 9
    // Added one level earlier, so this option exists at level 8 alone. xcProgramEntryLabel stays
    // and is joined by the override check and the select option.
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
    linker.NextVersion();  // 14: this descriptor's runtime library and extra options
    AddOptions(linker, JoinexRTLibraryFile, OJoinexLibIOConfig, JoinexUseExtraOptions, JoinexExtraOptions);
    // The four library options from the very first AddOptions call end here, in the level that
    // brings in JoinexRTLibraryFile.
    remove({LibOverride.Descriptor(), LibIgnore.Descriptor(), LibFile.Descriptor(), LibFileSlave.Descriptor()});
}

// The librarian is created through the linker factory call and has one level. PACKOInputs has no
// control on the page; its behaviour supplies the argument.
void DeclareLibrarian(COHRegistryI& registry)
{
    using namespace sam8;
    COHToolSettingsDescriptor& librarian = *registry.CreateLinkerSettingsDescriptor("PACKO", 0);
    AddPages(librarian, {"PACKO-OUTPUT"});
    AddOptions(librarian, PACKOOutOverride, PACKOInputs);
    librarian.SetOutputOption(PACKOOutputFile.Descriptor());
    // Only the address is kept, so the registry must outlive any later building of a librarian
    // command line.
    SetLibrarianRegistry(&registry);
}

}  // namespace

void DeclareSam8OptionSets(COHRegistryI& registry)
{
    DeclareGeneral(registry);
    DeclareCompiler(registry);
    DeclareAssembler(registry);
    DeclareLinker(registry);
    DeclareLibrarian(registry);
}
