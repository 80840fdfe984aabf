#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "ToolUtil/console/MsConsole.h"

// A console handler for tests: keeps the text of every message the console delivers.
class MessageCapture : public MsMessageHandler {
public:
    void Handle(const MsMessage& message) override {
        std::ostringstream text;
        message.WriteText(text, 0, false);
        texts.push_back(text.str());
    }
    std::vector<std::string> texts;
};
