/*
 * Declares the command line options for outputs, lets the rest of the set-up run, and then turns
 * the parsed values into settings and an output generator. Setup works in two halves around
 * continuation.Run(): before it the options and the settings object are made reachable through
 * SuSetup, after it their values are read. The object file is named first, because the list file
 * names are derived from its path. The generator is created last, from the completed settings.
 */
#include "core/compiler_core/src/output/OgSubSystem.h"

#include "core/compiler_core/src/output/OgCompilerListFileArg.h"
#include "core/compiler_core/src/output/OgMaxStringArg.h"
#include "core/compiler_core/src/output/OgMessageTable.h"
#include "core/compiler_core/src/output/OgOutput.h"
#include "core/compiler_core/src/output/OgQuoteArgument.h"
#include "core/compiler_core/src/output/OgSymDefArg.h"
#include "core/compiler_core/src/output/OgSymbolFacts.h"
#include "core/compiler_core/src/output/PaRawLines.h"
#include "core/compiler_core/src/ir/PaSourceLineSequenceEDG.h"
#include "core/compiler_core/src/path/PaPath.h"
#include "core/compiler_core/src/setup/SuContinuation.h"
#include "core/compiler_core/src/setup/SuMessageTable.h"
#include "core/compiler_core/src/setup/SuSetup.h"
#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "platform/Paths.h"
#include "ToolUtil/cmdline/ClAny.h"
#include "ToolUtil/cmdline/ClFlagArg.h"
#include "ToolUtil/cmdline/ClLine.h"
#include "ToolUtil/cmdline/ClMultiVal.h"
#include "ToolUtil/cmdline/ClStringArg.h"

#include <memory>

namespace {

constexpr std::uint32_t kMaxModuleName = 255;

// Nesting level of a word: 0 on the command line itself, 1 in an option file named there, one
// more per further option file.
std::uint32_t Level(const ClArgText& word) {
    // A word without a source range counts as typed on the command line itself.
    return word.range.IsNone() ? 0 : word.range.Start().FileLevel();
}

}  // namespace

std::string OgOutputFileName(const std::string& value, const std::string& baseName, const std::string& extension) {
    return PaOutputFileName(value, baseName, extension);
}

void OgRegisterOutputFile(SuSetup& setup, const std::string& path) {
    setup.AddAction(std::make_unique<RemoveFileAction>(path));
}

std::string OgCommandLineText(const ClLine& line) {
    std::string text;
    std::uint32_t current = 0;
    for (const ClArgText& word : line.Words()) {
        // Parentheses are closed before the separating space and opened after it. With x, -f and
        // opts at level 0, a and b at level 1 and y at level 0, the result is "x -f opts (a b) y".
        // A jump of two levels writes two parentheses at once.
        const std::uint32_t level = Level(word);
        for (; current > level; --current)
            text += ')';
        if (!text.empty())
            text += ' ';
        for (; current < level; ++current)
            text += '(';
        text += OgQuoteArgument(word.text);
    }
    // Closes what is still open when the last word came from an option file.
    for (; current > 0; --current)
        text += ')';
    return text;
}

void OgSubSystem::Setup(SuSetup& setup, SuContinuation& continuation) {
    OgRegisterMessages();
    OgSetupAccessorConcrete settings;
    // Registered before the continuation runs, so that the subsystems inside it can fill the same
    // object. It lives on this stack frame, which stays alive for the whole continuation.
    setup.SetOgSetupAccessor(&settings);

    ClFlagArg libraryModule("library_module", 0, "Make a library module");
    OgMaxStringArg moduleName("module_name", "name", "Set module name", kMaxModuleName);
    ClStringArg objectFile(nullptr, 'o', true, "file|path", "Specify object file");
    ClFlagArg debug("debug", 'r', "Insert debug info in object file");
    ClFlagArg omitTypes("omit_types", 0, "Omit function/variable type info in object output");
    OgSymDefArg publicEqu("public_equ", "symbol[=value]", "Define public assembler symbol (EQU)");
    OgCompilerListFileArg listFile;
    ClMultiVal<OgCompilerListFileArg> listFiles(listFile);
    ClMultiVal<OgSymDefArg> publicEquates(publicEqu);

    // The group refers to the option objects above, so they must outlive the parse.
    ClAny group;
    group.AddOption(libraryModule, false);
    group.AddOption(moduleName, false);
    group.AddOption(objectFile, false);
    group.AddOption(omitTypes, false);
    group.Add(listFiles);
    group.Add(publicEquates);
    group.AddOption(debug, false);
    // Takes in the parser built so far, so the options gathered earlier are still accepted once
    // this group replaces it.
    group.Add(*setup.Parser());
    setup.SetParser(&group);

    // Option values and the file extensions supplied by the target are read only after this call.
    continuation.Run();

    const std::string sourceFile = setup.SourceFile();
    // Header entries keep their order of arrival, so these two follow any that were added during
    // the continuation.
    settings.AddHeaderEntry("Source file", sourceFile);
    settings.AddHeaderEntry("Command line", OgCommandLineText(setup.CommandLine()));

    settings.SetProgramModule(!libraryModule.GetValue());
    settings.SetDebugInformation(debug.GetValue());
    setup.SetDebugInformation(debug.GetValue());
    settings.SetTypeInformation(!omitTypes.GetValue());
    settings.SetObjectOutput(true);

    // Source "-" is the standard input; its outputs and module are named after "stdin" instead.
    const std::string sourceName = sourceFile == "-" ? "stdin" : sourceFile;
    settings.SetModuleName(moduleName.IsSet() ? moduleName.GetValue() : PaPathStem(sourceName));
    settings.SetSourceBaseName(PaPathStem(sourceName));

    // The object module is binary: on the standard output it would mix with the console's
    // text. List files may still go there.
    if (objectFile.GetValue() == "-")
        MsConsole::Instance().CommandLineError(MsMessageId("Su", SuText),
                                               "The object file cannot go to the standard output");
    // The path must be settled before the loop over the list files, which uses it as their base
    // name.
    const std::string objectPath =
        OgOutputFileName(platform::ToPosixPath(objectFile.GetValue()), sourceName, settings.ObjectExtension());
    settings.SetObjectFile(objectPath);
    // Without a source file (a dump of the diagnostic tables) this run writes no output.
    if (!sourceFile.empty())
        OgRegisterOutputFile(setup, objectPath);
    setup.SetObjectFile(objectPath);

    for (const OgCompilerListFileArg::ListFile& list : listFiles.Values()) {
        // Kinds 2 to 4 are listings and get "lst"; kinds 0 and 1 are assembler files and take the
        // target's extension.
        const std::string extension = list.flags.kind >= 2 ? "lst" : settings.AssemblerExtension();
        const std::string path = OgOutputFileName(platform::ToPosixPath(list.file), objectPath, extension);
        settings.AddListFile(path, list.flags);
        if (!sourceFile.empty())
            OgRegisterOutputFile(setup, path);
    }
    for (const auto& [symbol, value] : publicEquates.Values())
        settings.AddPublicSymbol(symbol, value);

    // Revisions are cumulative, so one earlier SetObjectFormatLevel(2) satisfies both tests, while
    // level 1 alone fails the second.
    GeAssert(settings.HasObjectFormatLevel(1) && settings.HasObjectFormatLevel(2),
             "Unexpected object format version: version 9 is the only supported version");
    // Static because the output generator made here is used after Setup returns; the settings may
    // be local, as the generator keeps its own copy.
    static const OgFrontEndSymbolFacts facts;
    OgOutputConcrete& output = OgOutputConcrete::Create(settings, facts);
    output.SetSourceLines(DiSourcePosition(1, 0, &PaSourceLineSequenceEDG::Instance()), PaSourceLineText);
    setup.SetOutput(&output);
}

SuSubSystem* OgCreateSubSystem() {
    // One object for the whole process, built on the first call; the caller must not delete it.
    static OgSubSystem subsystem;
    return &subsystem;
}
