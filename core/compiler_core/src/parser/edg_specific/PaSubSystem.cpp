/*
 * Declares the front end's command-line options, lets the rest of the set-up run, and then turns
 * the parsed options into the settings of the front-end set-up object. PaSubSystem::Setup is one
 * function around continuation.Run(): before it the options join the parser and the set-up object
 * is published, after it the option values are read. The object stays in currentSetup, where
 * PaCurrentSetup finds it, until PaCompleteCurrentSetup takes it out, completes it and deletes it.
 * PaOptimizer gives null until Setup has come to its end.
 */
#include "core/compiler_core/src/parser/edg_specific/PaSubSystem.h"

#include "core/compiler_core/src/parser/edg_specific/PaDependFileArg.h"
#include "core/compiler_core/src/parser/edg_specific/PaDependHandler.h"
#include "core/compiler_core/src/parser/edg_specific/PaInitImpl.h"
#include "core/compiler_core/src/path/PaPath.h"
#include "core/compiler_core/src/path/PaRunFiles.h"
#include "core/compiler_core/src/parser/edg_specific/PaPreprocFileArg.h"
#include "core/compiler_core/src/output/PaRawLines.h"
#include "core/compiler_core/src/parser/edg_specific/PaSetupAll.h"
#include "core/compiler_core/src/parser/edg_specific/PaFrontEndEntry.h"
#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/src/setup/SuContinuation.h"
#include "core/compiler_core/src/setup/SuEndHandle.h"
#include "core/compiler_core/src/setup/SuSetup.h"
#include "ToolUtil/cmdline/ClAny.h"
#include "ToolUtil/cmdline/ClMultiVal.h"
#include "ToolUtil/cmdline/ClOnlyOne.h"
#include "ToolUtil/cmdline/ClStringArg.h"
#include "ToolUtil/console/MsConsole.h"
#include "platform/Environment.h"
#include "platform/Paths.h"

#include <memory>
#include <stdexcept>

namespace {

// The current front-end set-up object and whether this subsystem still owns it: the front
// end's start hands it to the front end, which finishes and deletes it.
std::unique_ptr<PaSetupAll> currentSetup;
GoMain* optimizer = nullptr;

constexpr const char* kNoEcpp = "Embedded C++ is not supported by this product";
constexpr const char* kNoEecpp = "Extended Embedded C++ is not supported by this product";

// The language options of one dialect level, at most one of which may be given.
struct LanguageGroup {
    std::unique_ptr<ClFlagArg> ecpp;
    std::unique_ptr<ClFlagArg> eecpp;
    std::unique_ptr<ClFlagArg> cpp;
    ClOnlyOne group;

    void Build() {
        for (ClFlagArg* flag : {ecpp.get(), eecpp.get(), cpp.get()}) {
            if (flag != nullptr)
                group.AddOption(*flag, false);
        }
    }
};

std::unique_ptr<ClFlagArg> RefusedEcpp() {
    return std::make_unique<PaSubSystem::MyClFlagArg>("ec++", "Embedded C++ (not available)", kNoEcpp);
}
std::unique_ptr<ClFlagArg> RefusedEecpp() {
    return std::make_unique<PaSubSystem::MyClFlagArg>("eec++", "Extended EC++ (not available)", kNoEecpp);
}
std::unique_ptr<ClFlagArg> Ecpp() { return std::make_unique<ClFlagArg>("ec++", 0, "Embedded C++"); }
std::unique_ptr<ClFlagArg> Eecpp() {
    return std::make_unique<ClFlagArg>("eec++", 0, "Extended EC++ (EC++ with templates/namespaces/mutable/casts)");
}

}  // namespace

// A refused option is recognised on the command line but throws its own message when given, so the
// user is told why instead of seeing an unknown option.
void PaSubSystem::MyClFlagArg::SetPara(const std::string&) { throw std::invalid_argument(refusal_); }

PaSetupAll* PaCurrentSetup() { return currentSetup.get(); }

void PaCompleteCurrentSetup() {
    // The object is moved out first, so PaCurrentSetup() is already null while CompleteEDGSetup
    // runs, a second call does nothing, and the object is deleted on leaving even if completion
    // throws.
    std::unique_ptr<PaSetupAll> setup = std::move(currentSetup);
    if (setup)
        setup->CompleteEDGSetup();
}

// Puts the command-line directories before those of the environment value, which is split at
// semicolons. Empty pieces are dropped: "a;;b" adds a and b, and an empty value adds nothing.
std::vector<std::string> PaIncludeDirectories(const std::vector<std::string>& fromCommandLine,
                                              const std::string& environmentValue) {
    std::vector<std::string> directories = fromCommandLine;
    std::size_t start = 0;
    while (start <= environmentValue.size()) {
        const std::size_t end = environmentValue.find(';', start);
        const std::string piece =
            environmentValue.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty())
            directories.push_back(piece);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return directories;
}

GoMain* PaOptimizer() { return optimizer; }

// The options, groups and levels are locals that the parser and the set-up object refer to, so all
// the parsing has to happen inside continuation.Run(), while they are alive.
void PaSubSystem::Setup(SuSetup& setup, SuContinuation& continuation) {
    ClStringArg include(nullptr, 'I', true, "directory", "Add #include search directory");
    ClStringArg define(nullptr, 'D', true, "symbol[=value]", "Define macro (same as #define symbol [value])");
    ClStringArg undefine(nullptr, 'U', true, "symbol", "Undefine macro (same as #undefine symbol)");
    PaPreprocFileArg preprocess;
    PaDependFileArg dependencies;
    ClFlagArg extended(nullptr, 'e', "Enable Norvik C extended language");
    ClFlagArg migration("migration_preprocessor_extensions", 0, "Enable Norvik migration preprocessor extensions");
    ClFlagArg requirePrototypes("require_prototypes", 0, "Require prototypes for all called or public functions");
    ClFlagArg enableRestrict("enable_restrict", 0, "Enable the restrict keyword");
    enableRestrict.SetHidden(true);
    ClFlagArg multipleInheritance("default_is_multiple_inheritance", 0, "Use multiple inheritance by default");
    multipleInheritance.SetHidden(true);
    ClFlagArg strictAnsi("strict_ansi", 0, "Strict ANSI rules");
    ClFlagArg charIsSigned("char_is_signed", 0, "'plain' char is treated as signed char");
    ClFlagArg constStrings("const_string_literals", 0, "string literals have type array of const char");
    constStrings.SetHidden(true);
    ClFlagArg noConstStrings("no_const_string_literals", 0, "string literals have type array of char");
    noConstStrings.SetHidden(true);
    ClFlagArg headerContext("header_context", 0, "adds include file context to diagnostics");
    ClFlagArg multibytes("enable_multibytes", 0, "enable multibyte support");
    ClStringArg multibytesLocale("enable_multibytes_locale", 0, true, "{locale name}", "enable multibyte support");
    multibytesLocale.SetHidden(true);
    ClStringArg preinclude("preinclude", 0, true, "filename", "include file before normal source");

    ClMultiVal<ClStringArg> includes(include), defines(define), undefines(undefine);
    ClMultiVal<PaDependFileArg> dependencyFiles(dependencies);
    ClOnlyOne preprocessGroup;
    preprocessGroup.AddOption(preprocess, false);
    // These five may be combined freely among themselves, but the group as a whole excludes
    // --strict_ansi in strictGroup below.
    ClAny groupA;
    for (ClFlagArg* flag : {&extended, &migration, &requirePrototypes, &enableRestrict, &multipleInheritance})
        groupA.AddOption(*flag, false);
    ClOnlyOne strictGroup;
    strictGroup.Add(groupA);
    strictGroup.AddOption(strictAnsi, false);
    ClOnlyOne charGroup;
    charGroup.AddOption(charIsSigned, false);
    ClOnlyOne stringLiteralGroup;
    stringLiteralGroup.AddOption(constStrings, false);
    stringLiteralGroup.AddOption(noConstStrings, false);

    ClAny main;
    main.Add(includes);
    main.Add(defines);
    main.Add(undefines);
    main.Add(preprocessGroup);
    main.Add(dependencyFiles);
    main.Add(strictGroup);
    main.Add(charGroup);
    main.Add(stringLiteralGroup);
    main.AddOption(headerContext, false);
    main.AddOption(multibytes, false);
    main.AddOption(multibytesLocale, false);
    main.AddOption(preinclude, false);
    // The parser built so far becomes part of main before main replaces it; the other way round
    // main would be added to itself.
    main.Add(*setup.Parser());
    setup.SetParser(&main);

    // One group for each dialect level, all using the same option names; only the group of the
    // level that is picked gets added to the parser. Level 0 refuses both EC++ forms, level 1
    // allows ec++, level 2 also eec++, and level 3 also c++.
    LanguageGroup levels[4];
    levels[0].ecpp = RefusedEcpp();
    levels[0].eecpp = RefusedEecpp();
    levels[1].ecpp = Ecpp();
    levels[1].eecpp = RefusedEecpp();
    levels[2].ecpp = Ecpp();
    levels[2].eecpp = Eecpp();
    levels[3].ecpp = Ecpp();
    levels[3].eecpp = Eecpp();
    levels[3].cpp = std::make_unique<ClFlagArg>("c++", 0, "C++");
    for (LanguageGroup& level : levels)
        level.Build();

    // Created before the continuation, since the target describes itself through this object while
    // the set-up goes on. It gets main and the group pointers so that a dialect choice can still
    // add options; false means not assembler mode.
    currentSetup = std::make_unique<PaSetupAll>(
        main, std::array<ClParser*, 4>{&levels[0].group, &levels[1].group, &levels[2].group, &levels[3].group},
        false);
    PaRegisterFrontEndMessages();
    setup.SetFrontEnd(currentSetup.get());

    // No option may be read before this returns, and the name of the include variable is likewise
    // taken only afterwards.
    continuation.Run();

    PaEDGOptions options;
    options.extendedLanguage = extended.IsSet();
    options.strictAnsi = strictAnsi.IsSet();
    options.migrationExtensions = migration.IsSet();
    options.plainChar = charIsSigned.IsSet() ? 1 : 0;
    std::vector<std::string> includeValues;
    for (const std::string& value : includes.Values())
        includeValues.push_back(platform::ToPosixPath(value));
    options.includeDirectories =
        PaIncludeDirectories(includeValues, platform::GetEnvironmentValue(currentSetup->IncludeEnvName()).value_or(""));

    std::string source = setup.SourceFile();
    // Lets the extension be left out: "foo" becomes "foo.c" if only the latter exists. If neither
    // does, the name stays as given; "-" is standard input, with no file to look for.
    if (!source.empty() && source != "-" && !PaFileExists(source)) {
        const std::string withExtension = PaPathDefaultExtension(source, ".c");
        if (PaFileExists(withExtension))
            source = withExtension;
    }
    options.sourceFile = source;
    const std::string namingSource = source == "-" ? "stdin" : source;

    // The side outputs of an earlier run go before the compilation; a preprocess-only run keeps
    // the object and list files.
    if (preprocess.IsSet()) {
        const PaPreprocFileArg::Settings& value = preprocess.GetValue();
        options.hasPreprocess = true;
        // Filled by position, so the order has to follow the members of options.preprocess.
        options.preprocess = {value.includeComments, value.preprocessOnly, value.lineDirectives, value.outputForm1,
                              value.outputForm2, PaOutputFileName(platform::ToPosixPath(value.name), namingSource, "i")};
        setup.AddAction(std::make_unique<RemoveFileAction>(options.preprocess.name, true));
        if (value.preprocessOnly)
            setup.KeepOutputFiles();
    }
    for (const PaDependFileArg::Settings& dependency : dependencyFiles.Values()) {
        const std::string path = PaOutputFileName(platform::ToPosixPath(dependency.name), namingSource, "d");
        setup.AddAction(std::make_unique<RemoveFileAction>(path, true));
        // One handler for each dependency option. It is registered as a listener before the move,
        // because handler is null once SuAddEndHandle has taken it over; the console is only given
        // a plain pointer and does not own it.
        auto handler = std::make_unique<PaDependHandler>(dependency, path, setup.ObjectFile());
        MsConsole::Instance().AddListener(handler.get());
        SuAddEndHandle(std::move(handler));
    }
    // With neither option the set-up keeps the value it has.
    if (constStrings.IsSet())
        currentSetup->SetConstStringLiterals(true);
    else if (noConstStrings.IsSet())
        currentSetup->SetConstStringLiterals(false);
    // Level 0 is left out because it only has refused options. A group that was not added to the
    // parser has nothing set, so at most one level decides; without any language option the mode
    // keeps its default.
    for (int level = 1; level < 4; ++level) {
        const LanguageGroup& group = levels[level];
        if (group.cpp && group.cpp->IsSet())
            options.languageMode = 3;
        else if (group.eecpp && group.eecpp->IsSet())
            options.languageMode = 2;
        else if (group.ecpp && group.ecpp->IsSet())
            options.languageMode = 1;
    }

    // Comes after the target's description and the string-literal choice, and before
    // SetEDGVariables hands over the options.
    currentSetup->Initialize();
    // Naming a locale turns multibyte support on by itself.
    options.multibytes = multibytes.IsSet() || multibytesLocale.IsSet();
    options.locale = multibytesLocale.IsSet() ? multibytesLocale.GetValue() : std::string();
    options.defines = defines.Values();
    options.undefines = undefines.Values();
    options.requirePrototypes = requirePrototypes.IsSet();
    options.restrictKeyword = enableRestrict.IsSet();
    options.multipleInheritance = multipleInheritance.IsSet();
    options.headerContext = headerContext.IsSet();
    options.hasPreinclude = preinclude.IsSet();
    options.preincludeFile = preinclude.IsSet() ? platform::ToPosixPath(preinclude.GetValue()) : std::string();
    if (preinclude.IsSet())
        PaRunFiles().AddInput(options.preincludeFile);
    currentSetup->SetEDGVariables(options);
    // The output generator took its values before this subsystem, so its list files are known.
    fe::Config().rawListing = PaRawListingWanted(setup.Output());
    optimizer = setup.Optimizer();
}

// One static object serves the whole program: callers must not delete it, and repeated calls give
// the same one.
SuSubSystem* PaCreateSubSystem() {
    static PaSubSystem subsystem;
    return &subsystem;
}
