#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "debugger/kernel/model/DuAbsInfo.h"
#include "debugger/kernel/model/DuReader.h"

namespace dbginfo { class PaSymbol; }

// A debug-information model for tests: empty parts that a test fills, symbol locations from a
// table, and a Read that runs a test's script.
class FakeModel : public DuAbsInfo {
public:
    using Script = std::function<std::int16_t(FakeModel& model, std::uint8_t firstByte, DuReader& input)>;

    explicit FakeModel(Script script = nullptr) : script_(std::move(script)) {}

    std::int16_t Read(std::uint8_t firstByte, DuReader& input, std::uint8_t) override {
        return script_ ? script_(*this, firstByte, input) : 0;
    }
    bool SymbolLocation(const dbginfo::PaSymbol* symbol, DcLocation& location) override {
        const auto found = symbolLocations.find(symbol);
        if (found == symbolLocations.end()) return false;
        location = found->second;
        return true;
    }

    // Source files the model knows besides those of its statement programs, matched like the
    // source information matches them: by full name or by file name, without letter case.
    bool FindSourceFile(const std::string& name, std::string& found) override {
        auto same = [](const std::string& a, const std::string& b) {
            return !DuSrcInfo::NameLess()(a, b) && !DuSrcInfo::NameLess()(b, a);
        };
        for (const std::string& known : sources) {
            if (same(known, name) || same(DuShortFileName(known), DuShortFileName(name))) {
                found = known;
                return true;
            }
        }
        return DuAbsInfo::FindSourceFile(name, found);
    }

    std::map<const dbginfo::PaSymbol*, DcLocation> symbolLocations;
    std::vector<std::string> sources;

private:
    Script script_;
};
