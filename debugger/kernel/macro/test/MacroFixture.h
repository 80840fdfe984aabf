#pragma once
// The macro language over the evaluator's test processor, with a log the test reads.
#include <string>
#include <vector>

#include "debugger/kernel/expr/DeKernelHooks.h"
#include "debugger/kernel/expr/test/ExprFixture.h"
#include "debugger/kernel/macro/DeMacroFiles.h"
#include "debugger/kernel/macro/DeParser.h"

namespace macro_test {

class MacroFixture : public expr_test::ExprFixture {
protected:
    MacroFixture() {
        InitContexts();
        DeKernelHooks hooks;
        hooks.log = [this](int severity, const std::string& text) { log.push_back(std::to_string(severity) + " " + text); };
        DeSetKernelHooks(hooks);
    }
    ~MacroFixture() override {
        DeUnloadAllMacroFiles();
        DeSetKernelHooks({});
        FreeContexts();
    }

    DeOperatorPtr Parse(const std::string& text) {
        DeOperatorPtr tree;
        char buffer[256];
        if (DeParseExpression(text, tree, DuContext::Global(), false, buffer, sizeof buffer) != 0)
            ADD_FAILURE() << text << ": " << buffer;
        return tree;
    }
    // The value of an expression as a signed number.
    std::int64_t Value(const std::string& text) {
        const DeOperatorPtr tree = Parse(text);
        return tree ? Signed(Eval(*tree)) : -999999;
    }
    // The error code an expression's evaluation raises (-1 for none).
    int ErrorOf(const std::string& text) {
        const DeOperatorPtr tree = Parse(text);
        return tree ? Code(*tree) : -2;
    }

    std::vector<std::string> log;
};

}  // namespace macro_test
