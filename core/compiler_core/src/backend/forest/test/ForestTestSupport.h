/*
 * Gives the forest tests two ways to observe the back end: the texts of reported failures and the
 * order in which a rewrite proceeds. A CheckCapture must exist before the failure is provoked;
 * both report channels then append to one static list, which the test searches or clears between
 * steps. A RecordingPhase is built over a grammar's tables and run like a real phase, and its
 * overrides append short strings that a test compares with the expected sequence.
 */
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/console/MsConsole.h"
#include "ToolUtil/console/MsConsoleException.h"
#include "ToolUtil/console/MsMessage.h"

// Collects the texts of failed internal checks and of the code generator's internal errors
// for the lifetime of the object.
class CheckCapture : public MsMessageHandler {
public:
    CheckCapture() {
        Texts().clear();
        // The lambda captures nothing and reaches the list through the static accessor. Null
        // becomes an empty text, since a std::string cannot be built from a null pointer.
        previous_ = GeSetInternalErrorHandler([](const char* text) { Texts().push_back(text ? text : ""); });
        MsConsole::Instance().SetHandler(this);
    }
    ~CheckCapture() override {
        GeSetInternalErrorHandler(previous_);
        // Without this the console would keep a pointer to a destroyed object.
        MsConsole::Instance().SetHandler(nullptr);
    }
    void Handle(const MsMessage& message) override {
        std::ostringstream text;
        message.WriteText(text, 0, false);
        Texts().push_back(text.str());
    }
    static std::vector<std::string>& Texts() {
        static std::vector<std::string> texts;
        return texts;
    }
    // True when some report contains the text.
    static bool Saw(const std::string& text) {
        // A fragment is enough to match; neither the position nor the number of reports matters.
        for (const std::string& t : Texts())
            if (t.find(text) != std::string::npos) return true;
        return false;
    }

private:
    GeInternalErrorHandler previous_;
};

#include "core/compiler_core/src/backend/forest/CgCvm.h"
#include "core/compiler_core/src/backend/forest/CgTreeRewriter.h"

// A phase that writes down every hook and action in the order the rewriter calls them.
class RecordingPhase : public CgTreeRewriter {
public:
    using CgTreeRewriter::CgTreeRewriter;
    // No hook clears it, so a second rewrite with the same phase appends to the first one's
    // entries.
    std::vector<std::string> log;
    bool acceptFirst = false;

    bool AcceptFirstBlock(BeLocationSet*) override { log.push_back("accept"); return acceptFirst; }
    void BeginBlock(BeLocationSet*) override { log.push_back("block"); }
    void PassStatement(DiStatement*) override { log.push_back("statement"); }
    void StatementDone() override { log.push_back("done"); }
    void PreAction(CgCvm* node, CgDerivation*) override { log.push_back("pre " + Name(node)); }
    void PostAction(CgCvm* node, CgDerivation*) override { log.push_back("post " + Name(node)); }
    void Defined(CgCvm* node) override { log.push_back("defined " + Name(node)); }
    void Used(CgCvm* node) override { log.push_back("used " + Name(node)); }
    void RootDone(CgCvm* node) override { log.push_back("root " + Name(node)); }
    void BetweenOperands(CgCvm* node, CgDerivation*) override { log.push_back("between " + Name(node)); }
    void AfterOperands(CgCvm* node, CgDerivation*) override { log.push_back("after " + Name(node)); }
    void BeforeOperands(CgCvm* node) override { log.push_back("before " + Name(node)); }
    void Action(std::int32_t rule, CgDerivation*, CgDerivation* result) override {
        log.push_back("rule " + std::to_string(rule));
        // Leaves the number of the last rule applied in the derivation.
        result->value = rule;
    }

    // Nodes are named by kind alone, so two leaves of kind 38 both log as "k38" and only their
    // order tells them apart.
    static std::string Name(const CgCvm* node) { return "k" + std::to_string(node->Kind()); }
};
