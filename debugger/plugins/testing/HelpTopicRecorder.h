#pragma once
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "ide/framework/gui/IfHelpLauncher.h"

// Stands in for the help files and their viewer while it lives: every context-help lookup is
// recorded by its topic and found, so no "not available" box opens.
class HelpTopicRecorder : public IfContextHelpFileDB {
public:
    HelpTopicRecorder() {
        auto viewer = std::make_unique<Viewer>();
        viewer->topics = &topics;
        IfHelpLauncher::Instance().SetViewer(std::move(viewer));
    }
    ~HelpTopicRecorder() override { IfHelpLauncher::Instance().SetViewer(nullptr); }
    int GetHelpFiles(const std::string&, std::list<std::string>& files) override {
        files.push_back("debugger.chm");
        return 1;
    }
    void GetAllHelpFiles(std::list<std::string>& files) override { files.push_back("debugger.chm"); }

    std::vector<std::string> topics;

private:
    struct Viewer : IfHelpViewer {
        std::vector<std::string>* topics = nullptr;
        bool ShowTopic(const std::string&, const std::string& topic) override {
            topics->push_back(topic);
            return true;
        }
    };
};
