/*
 * Gives the option tests an in-memory mediator, so that options can look each other up and ask for
 * project paths without a real project. The set owns its options and finds them by descriptor
 * address, and it records notifications in a public list for tests to inspect or clear.
 */
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "ide/projectmanager/engine/options/COHOption.h"
#include "ide/projectmanager/engine/options/COHOptionDescriptor.h"
#include "ide/projectmanager/engine/options/COHOptionMediator.h"

// An option set for tests: one option per descriptor added, paths fixed.
class TestOptionSet : public COHOptionMediator {
public:
    COHOption* Add(const COHOptionDescriptor* descriptor, bool debug = false)
    {
        // Adding the same descriptor again destroys its earlier option, so pointers returned
        // before are no longer valid.
        options_[descriptor].reset(descriptor->NewOption(debug));
        return options_[descriptor].get();
    }
    COHOption* GetOption(const COHOptionDescriptor* descriptor) override
    {
        auto it = options_.find(descriptor);
        // Asking for a descriptor that was not added gives null and does not create an entry.
        return it == options_.end() ? nullptr : it->second.get();
    }
    void Notify(COHOption* option) override { notified.push_back(option); }
    std::string GetProjectName() const override { return "app"; }
    std::string GetProjectPath() const override { return "\\home\\me\\app"; }
    std::string GetInputPath() const override { return "\\home\\me\\app\\main.c"; }
    std::string GetOutputPath() const override { return "\\home\\me\\app\\Debug\\Obj\\main.r18"; }
    std::string GetOutputFile() const override { return "\\home\\me\\app\\Debug\\Exe\\app.d18"; }

    std::vector<COHOption*> notified;

private:
    std::map<const COHOptionDescriptor*, std::unique_ptr<COHOption>> options_;
};
