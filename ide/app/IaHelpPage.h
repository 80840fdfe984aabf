#pragma once
#include <string>

#include <QKeyEvent>

#include "ide/framework/gui/CTreePropSheet.h"
#include "ide/framework/gui/IfHelpLauncher.h"

// An options page of the IDE program: the help key opens the page's help topic.
class IaHelpPage : public IfPropertyPage {
public:
    IaHelpPage(std::string title, std::string helpTopic) : IfPropertyPage(std::move(title)), helpTopic_(std::move(helpTopic)) {}
    const std::string& HelpTopic() const { return helpTopic_; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_F1) {
            IfHelpLauncher::Instance().ContextHelpLookup(helpTopic_);
            return;
        }
        IfPropertyPage::keyPressEvent(event);
    }

private:
    std::string helpTopic_;
};
