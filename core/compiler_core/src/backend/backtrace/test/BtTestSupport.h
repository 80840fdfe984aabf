#pragma once
#include <string>
#include <vector>

#include "ToolUtil/check/GeAssert.h"
#include "ToolUtil/debuginfo/OgCfiNames.h"
#include "core/compiler_core/src/backend/backtrace/BtCallingConvention.h"
#include "core/compiler_core/src/backend/backtrace/BtTableBuilder.h"
#include "core/compiler_core/src/backend/backtrace/BtValue.h"

namespace bttest {

// The names of a small target: two byte registers, an 8-bit stack pointer, the return
// address as a virtual resource, and a stack frame on the stack pointer.
struct Names {
    OgCfiNamesPtr names = OgCfiNames::Create();
    OgCfiResourceRef r0 = names.AddResource("R0", 8);
    OgCfiResourceRef r1 = names.AddResource("R1", 8);
    OgCfiResourceRef sp = names.AddResource("SPL", 8);
    OgCfiResourceRef ret = names.AddVirtualResource("?RET", 16);
    OgCfiFrameRef stack = names.AddStackFrame(sp, 14);
    BtValueFactory factory;

    // The convention of a plain function: CFA = SPL + 2, the return address at CFA - 2, R1 kept,
    // R0 lost.
    BtConventionDescription Description(std::int32_t dataAlignment = 1) const {
        BtConventionDescription d;
        d.names = names;
        d.dataAlignment = dataAlignment;
        d.returnAddress = ret;
        d.fourthProperty = 1;
        return d;
    }
    void Fill(BtRowBuilder& c, std::int32_t cfa = 2) {
        c.SetCfa(stack, sp, cfa);
        c.SetUndefined(r0);
        c.SetValue(r1, factory.ResourceCell(r1));
        c.SetValue(ret, factory.FrameCell(stack, -2, 16));
    }
};

// Writes every operation it receives as a line of text.
class Recorder : public BtTableBuilder, public BtCallingConventionBuilder {
public:
    void Advance(std::int32_t n) override { lines.push_back("advance " + std::to_string(n)); }
    void SetValid(bool valid) override { lines.push_back(valid ? "valid" : "invalid"); }
    void SetCfa(const OgCfiFrameRef& f, const OgCfiResourceRef& r, std::int32_t o) override {
        lines.push_back(f.CfaName() + " = " + r.Name() + "+" + std::to_string(o));
    }
    void SetCfaExpression(const OgCfiFrameRef& f, const OgLocationExprPtr&) override { lines.push_back(f.CfaName() + " = expr"); }
    void SetUndefined(const OgCfiResourceRef& r) override { lines.push_back(r.Name() + " undefined"); }
    void SetValue(const OgCfiResourceRef& r, const BtValue* v) override { lines.push_back(r.Name() + " in " + v->Print()); }
    void SetConcat(const OgCfiResourceRef& r) override { lines.push_back(r.Name() + " concat"); }
    void CfaUsed(const OgCfiFrameRef& f) override { lines.push_back(f.CfaName() + " used"); }
    void CfaNotUsed(const OgCfiFrameRef& f) override { lines.push_back(f.CfaName() + " not used"); }
    void SetCfaOffset(const OgCfiFrameRef& f, std::int32_t o) override {
        lines.push_back(f.CfaName() + " offset " + std::to_string(o));
    }
    void SetCfaResource(const OgCfiFrameRef& f, const OgCfiResourceRef& r) override {
        lines.push_back(f.CfaName() + " tracked on " + r.Name());
    }
    std::vector<std::string> lines;
};

// Collects the internal errors reported while it lives instead of printing them.
class InternalErrors {
public:
    InternalErrors() { previous_ = GeSetInternalErrorHandler(&Record); texts().clear(); }
    ~InternalErrors() { GeSetInternalErrorHandler(previous_); }
    static std::vector<std::string>& texts() {
        static std::vector<std::string> all;
        return all;
    }

private:
    static void Record(const char* text) { texts().push_back(text); }
    GeInternalErrorHandler previous_;
};

}  // namespace bttest
