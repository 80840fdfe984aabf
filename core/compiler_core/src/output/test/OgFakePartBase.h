/*
 * Lets a test's segment part implement only the operations it uses. Each override here records a
 * test failure that names the operation and then returns, so an unforeseen call shows up without
 * ending the test. A derived part supplies the rest itself, such as Name, Publish and Emit, and
 * overrides an operation again if its test does need it.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/compiler_core/src/output/OgSegmentPart.h"

// The base of the output generator's test parts: the operations that code generation fills a
// part through and that these tests never reach fail the test when called.
class OgFakePartBase : public OgSegmentPart {
public:
    void SetExcluded() override { Unexpected("SetExcluded"); }
    void Org(std::uint32_t) override { Unexpected("Org"); }
    void AddValueLine(std::int32_t, std::uint32_t) override { Unexpected("AddValueLine"); }
    // The 0 only satisfies the return type, as the test has already been marked as failed.
    std::uint32_t AddInlineAsmStatement(const quillc::PaInlineAsmStatementInfo&) override {
        Unexpected("AddInlineAsmStatement");
        return 0;
    }
    std::uint32_t MeasureLine(const std::string&) override {
        Unexpected("MeasureLine");
        return 0;
    }
    void AddStatement(DiStep*, std::int32_t) override { Unexpected("AddStatement"); }
    void AddFlowEdge(DiStep*, DiStep*) override { Unexpected("AddFlowEdge"); }
    void AddExit(DiStep*) override { Unexpected("AddExit"); }
    void AddMark(std::int32_t) override { Unexpected("AddMark"); }
    void SetPrimaryOutline(std::int32_t) override { Unexpected("SetPrimaryOutline"); }
    void Require(OgAsmLabel*) override { Unexpected("Require"); }
    void AddVariableLocation(const quillc::PaSymbol*, std::int32_t, const OgVariableLocation&, std::int32_t) override {
        Unexpected("AddVariableLocation");
    }
    void SetKeyValue(const void*, std::int32_t) override { Unexpected("SetKeyValue"); }
    // ScriptPart reports its functions to OgModuleFunctions from Publish, so it does not come
    // through here.
    void BeginFunction(OgAsmLabel*, std::int32_t, const OgFrameTable&, const OgFrameTable&, const OgFrameTable&, bool,
                       bool, bool, std::int32_t) override {
        Unexpected("BeginFunction");
    }
    void BeginFunctionOf(const quillc::PaSymbol*, std::int32_t, const OgFrameTable&, const OgFrameTable&,
                         const OgFrameTable&, bool, bool, bool, std::int32_t) override {
        Unexpected("BeginFunctionOf");
    }
    // Not the AddCall of the filter or of OgModuleFunctions, which script parts do use.
    void AddCall(const OgFrameTable&, OgAsmLabel*, const OgFrameTable&) override { Unexpected("AddCall"); }
    void AddCallTo(const OgFrameTable&, const quillc::PaSymbol*, const OgFrameTable&) override {
        Unexpected("AddCallTo");
    }
    void AddIndirectCall(const OgFrameTable&, const OgFrameTable&) override { Unexpected("AddIndirectCall"); }
    void AddCallFrameInfo(std::uint32_t, const OgCallFrameInfo&) override { Unexpected("AddCallFrameInfo"); }
    void AddCallFramePicker(std::uint32_t, const OgCallFrameInfo&) override { Unexpected("AddCallFramePicker"); }
    void AddCallFrameCondition(std::uint32_t, const std::vector<OgAsmLabel*>&, const OgCallFrameInfo&) override {
        Unexpected("AddCallFrameCondition");
    }

private:
    // ADD_FAILURE does not leave the function, so overrides that return a value can use this
    // helper too. The failure is located at this line for all of them, which is why the
    // operation's name is in the message.
    static void Unexpected(const char* operation) { ADD_FAILURE() << "unexpected call of " << operation; }
};
