#pragma once
#include <list>
#include <string>
#include <vector>

#include <QTest>
#include <QWidget>

#include "ide/framework/gui/IfHelpLauncher.h"

// The help topics that F1 asked the framework's help launcher for while it lives: one help
// file serves every tag, and the viewer records each topic instead of showing it.
class DgHelpTopics {
public:
    DgHelpTopics() {
        auto viewer = std::make_unique<Viewer>();
        viewer->asked = &asked_;
        IfHelpLauncher::Instance().SetViewer(std::move(viewer));
    }
    ~DgHelpTopics() { IfHelpLauncher::Uninitialize(); }

    // The topic F1 on the widget asked for ("" when none was asked).
    std::string F1(QWidget* widget) {
        asked_.clear();
        QTest::keyClick(widget, Qt::Key_F1);
        return asked_.empty() ? std::string() : asked_.back();
    }

private:
    struct Files : IfContextHelpFileDB {
        int GetHelpFiles(const std::string&, std::list<std::string>& files) override {
            files.push_back("debugger.chm");
            return 1;
        }
        void GetAllHelpFiles(std::list<std::string>& files) override { files.push_back("debugger.chm"); }
    };
    struct Viewer : IfHelpViewer {
        std::vector<std::string>* asked = nullptr;
        bool ShowTopic(const std::string&, const std::string& topic) override {
            asked->push_back(topic);
            return true;
        }
    };
    Files files_;
    std::vector<std::string> asked_;
};
