#include "ide/targetdesc/Sam8OptionSets.h"

#include "ide/targetdesc/Sam8Options.h"

namespace {

void AddPages(COHSettingsDescriptor& descriptor, std::initializer_list<const char*> pages)
{
    for (const char* page : pages)
        descriptor.AddPage(page);
}

template <typename... Declarators>
void AddOptions(COHSettingsDescriptor& descriptor, const Declarators&... options)
{
    (descriptor.AddOption(options.Descriptor()), ...);
}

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

void DeclareCompiler(COHRegistryI& registry)
{
    COHToolSettingsDescriptor& compiler = *registry.CreateTranslatorSettingsDescriptor("QUILLC", 0);
    AddPages(compiler, {"COMPILER-LANGUAGE", "COMPILER-CODE", "COMPILER-OPTIMIZATIONS", "COMPILER-OUTPUT", "CC-LIST",
                        "CC-PREPROCESSOR", "CC-DIAGNOSTICS", "COMMON-EXTRAOPTIONS"});
}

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
    for (COHOptionDescriptor* old : {ANoIfdefMatching.Descriptor(), IncExterns.Descriptor(), MakeLibrary.Descriptor(),
                                     OnlyActive.Descriptor()})
        assembler.RemoveOption(old);
    AddOptions(assembler, AMultibyteSupport);
}

void DeclareLinker(COHRegistryI& registry)
{
    using namespace sam8;
    COHToolSettingsDescriptor& linker = *registry.CreateLinkerSettingsDescriptor("JOINEX", 0);
    AddOptions(linker, LibOverride, LibIgnore, LibFile, LibFileSlave);
    AddPages(linker, {"JOINEX-OUTPUT", "JOINEX-EXTRA-OUTPUT", "JOINEX-DEFINE", "JOINEX-ERROR", "JOINEX-LIST",
                      "JOINEX-INCLUDE", "JOINEX-PROCESSING", "COMMON-EXTRAOPTIONS"});
    // Levels 1 to 13 of the linker's history; this descriptor's own changes come at 4 and 14.
    for (int level = 1; level <= 13; ++level) {
        linker.NextVersion();
        if (level == 4)
            AddOptions(linker, JoinexStackSize);
    }
    linker.NextVersion();
    AddOptions(linker, JoinexRTLibraryFile, OJoinexLibIOConfig, JoinexUseExtraOptions, JoinexExtraOptions);
    for (COHOptionDescriptor* old : {LibOverride.Descriptor(), LibIgnore.Descriptor(), LibFile.Descriptor(),
                                     LibFileSlave.Descriptor()})
        linker.RemoveOption(old);
}

void DeclareLibrarian(COHRegistryI& registry)
{
    using namespace sam8;
    COHToolSettingsDescriptor& librarian = *registry.CreateLinkerSettingsDescriptor("PACKO", 0);
    AddPages(librarian, {"PACKO-OUTPUT"});
    AddOptions(librarian, PACKOOutOverride, PACKOInputs);
    librarian.SetOutputOption(PACKOOutputFile.Descriptor());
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
