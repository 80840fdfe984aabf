#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/console/MsConsoleException.h"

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

// Runs `call`, which must end with an internal error through the console, and answers the text
// of the last message `capture` received (empty when none came).
template <class Call>
std::string InternalErrorText(MessageCapture& capture, Call call) {
    capture.texts.clear();
    EXPECT_THROW(call(), MsConsoleException);
    return capture.texts.empty() ? std::string() : capture.texts.back();
}
