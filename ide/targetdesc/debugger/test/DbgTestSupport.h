/*
 * Gives the debugger tests a ready-made configuration to work on. Chain declares the option sets
 * in a registry, creates the general and tool settings from it, and passes them with its Holder to
 * mediators or to the argument builder. Holder stands in for the project side with fixed names and
 * paths, and CountingReporter takes the place of a user at prompts.
 */
#pragma once
#include <map>
#include <memory>
#include <string>

#include "ide/projectmanager/engine/options/COHRegistry.h"
#include "ide/projectmanager/engine/options/COHSettingsKinds.h"
#include "ide/projectmanager/engine/options/COHSimpleMediator.h"
#include "ide/targetdesc/Sam8OptionSets.h"
#include "ide/targetdesc/Sam8Options.h"
#include "ide/targetdesc/debugger/MimicOptionSet.h"
#include "ide/targetdesc/debugger/PodlinkOptionSet.h"
#include "ide/targetdesc/debugger/ProbixOptionSet.h"
#include "platform/Reporter.h"

namespace dbgtest {

class Holder : public COHSettingsHolder {
public:
    COHToolSettings* GetToolSettings(const std::string& name) const override
    {
        // Looks up with find, since the method is const and an unknown name must give null rather
        // than a new entry.
        auto it = tools.find(name);
        return it == tools.end() ? nullptr : it->second;
    }
    std::string GetProjectName() const override { return name; }
    std::string GetProjectPath() const override { return path; }
    std::string GetInputPath() const override { return "DUMMY IN"; }
    std::string GetOutputPath() const override { return "DUMMY OUT"; }
    // Borrowed pointers; in Chain the settings belong to its unique_ptr members.
    std::map<std::string, COHToolSettings*> tools;
    std::string name = "app";
    std::string path = "/home/me/app";
};

// The SAM8 tool chain's sets and the three debugger sets in one registry, with the settings of
// one configuration.
struct Chain {
    // Declared first, so it is destroyed last and outlives the settings created from it.
    std::unique_ptr<COHRegistryI> registry = CreateOptionRegistry();
    std::unique_ptr<COHGeneralSettings> general;
    std::unique_ptr<COHToolSettings> linker, probix, podlink, mimic;
    Holder holder;

    explicit Chain(bool debug = true)
    {
        DeclareSam8OptionSets(*registry);
        probix::RegisterOptionSet(*registry);
        podlink::RegisterOptionSet(*registry);
        mimic::RegisterOptionSet(*registry);
        general.reset(registry->CreateGeneralSettings(debug, debug ? "Debug\\" : "Release\\"));
        linker.reset(registry->CreateToolSettings("JOINEX", debug));
        probix.reset(registry->CreateToolSettings("Probix", debug));
        podlink.reset(registry->CreateToolSettings("PODLINK", debug));
        mimic.reset(registry->CreateToolSettings("MIMICDRV", debug));
        // Only the linker is entered, so a lookup of "Probix" through the holder gives null.
        holder.tools["JOINEX"] = linker.get();
    }
    // The mediator gets the addresses of general and holder, so use it only while this Chain lives
    // and stays in place.
    COHSimpleMediator Mediator(COHToolSettings* tool) { return COHSimpleMediator(tool, tool, general.get(), &holder, nullptr); }
    COHArgList Arguments(COHToolSettings* tool)
    {
        COHArgList args;
        tool->AppendArguments(args, tool, general.get(), true, &holder, nullptr);
        return args;
    }
};

// Counts the prompts shown and answers them at once.
class CountingReporter : public platform::Reporter {
public:
    Answer Ask(const Prompt& prompt) override
    {
        prompts.push_back(prompt.caption + ": " + prompt.text);
        return Answer::Ok;
    }
    std::vector<std::string> prompts;
};

}  // namespace dbgtest
