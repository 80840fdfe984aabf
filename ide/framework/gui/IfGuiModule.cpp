/*
 * Loads, starts and unloads GUI modules, and keeps the command-line arguments for them. A module
 * enters the list only after its start entry has answered non-zero, so it is not yet counted while
 * starting. Freeing runs the shut-down entry first, then unloads the library, then drops the
 * entry.
 */
#include "ide/framework/gui/IfGuiModule.h"

#include <algorithm>
#include <list>
#include <memory>
#include <vector>

#include "platform/DynamicLibrary.h"

struct IfGuiModule {
    std::unique_ptr<platform::DynamicLibrary> library;
    // Points into the library, so it is valid only while that stays loaded; it also identifies the
    // module when a second load is checked.
    IfStartGuiModuleFn* start;
};

namespace {

std::vector<std::unique_ptr<IfGuiModule>>& Modules()
{
    static std::vector<std::unique_ptr<IfGuiModule>> modules;
    return modules;
}

struct CommandLine {
    // A list never relocates its strings, so the pointers in argv stay valid as arguments are
    // added; a vector would move short texts.
    std::list<std::string> texts;
    std::vector<char*> argv;
};

CommandLine& Arguments()
{
    static CommandLine line;
    return line;
}

}  // namespace

IfGuiModuleHandle IfLoadGuiModule(const char* path)
{
    std::string error;
    auto library = platform::DynamicLibrary::Load(path ? path : "", error);
    if (!library)
        return nullptr;
    auto* start = library->EntryAs<IfStartGuiModuleFn>(kIfStartGuiModule, error);
    if (!start)
        return nullptr;
    // The same library loaded twice gives the same entry address: the extra reference goes
    // when `library` does.
    for (const auto& module : Modules())
        if (module->start == start)
            return nullptr;
    // A refusal returns with the library still owned by the local pointer, which releases it.
    if (start() == 0)
        return nullptr;
    Modules().push_back(std::make_unique<IfGuiModule>(IfGuiModule{std::move(library), start}));
    return Modules().back().get();
}

void IfFreeGuiModule(IfGuiModuleHandle module)
{
    auto& modules = Modules();
    auto found = std::find_if(modules.begin(), modules.end(), [&](const auto& m) { return m.get() == module; });
    if (found == modules.end())
        return;
    std::string error;
    if (auto* shutDown = (*found)->library->EntryAs<IfShutDownGuiModuleFn>(kIfShutDownGuiModule, error))
        shutDown();
    // The entry stays listed until its library is gone, as the load order demands.
    (*found)->library.reset();
    // Looked up afresh, because unloading can run the library's own clean-up code and the earlier
    // position need not hold.
    modules.erase(std::find_if(modules.begin(), modules.end(), [&](const auto& m) { return m.get() == module; }));
}

int IfGuiModuleCount() { return static_cast<int>(Modules().size()); }

IfGuiModuleHandle IfGuiModuleAt(int index)
{
    return index >= 0 && index < IfGuiModuleCount() ? Modules()[index].get() : nullptr;
}

void IfCmdLineAddParam(const char* argument)
{
    auto& line = Arguments();
    line.texts.emplace_back(argument ? argument : "");
    line.argv.push_back(line.texts.back().data());
}

int IfCmdLineArgc() { return static_cast<int>(Arguments().argv.size()); }
// The array has no closing null entry; its length comes from IfCmdLineArgc.
char** IfCmdLineArgv() { return Arguments().argv.empty() ? nullptr : Arguments().argv.data(); }
std::string IfCmdLineGetArg(int index) { return index >= 0 && index < IfCmdLineArgc() ? Arguments().argv[index] : std::string(); }

