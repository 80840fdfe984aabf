#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ToolUtil/debuginfo/OgCallFrameInfo.h"
#include "ToolUtil/debuginfo/OgCallFrameInfoData.h"

// The call-frame information of an assembler file as the assembler's CFI directives, so that the
// file reassembles to the same call-frame records: each names block and common part once, in the
// file's call-frame section, and for each function a block whose rules stand between the code
// lines at the offsets where they take effect.
class OgCallFrameInfoDirectives {
public:
    // `word` is the directive word (CFI); `writeLine` indents and ends a line; `asmName` spells a
    // label as the assembler reads it.
    OgCallFrameInfoDirectives(std::string word, std::function<void(const std::string&, std::ostream&)> writeLine,
                              std::function<std::string(const std::string&)> asmName)
        : word_(std::move(word)), writeLine_(std::move(writeLine)), asmName_(std::move(asmName)) {}

    // Opens the function's block at the current place of the body (its common part and names go
    // to `section`), then writes the rows that start at its beginning.
    void BeginBlock(const OgCallFrameInfo& info, std::ostream& section, std::ostream& body);
    // After an instruction of `bytes` bytes: the rows that start behind it and the ends reached.
    void Advance(std::uint32_t bytes, std::ostream& body);

private:
    struct Open {
        OgCallFrameInfo::CommonPtr common;
        std::unique_ptr<OgCallFrameInfo> info;
        std::unique_ptr<OgCfiRowReader> rows;
        std::int64_t offset = 0;
        std::int64_t nextRow = 0;
        std::int64_t end = 0;
        std::string name;
    };
    std::string WriteNames(const OgCfiNamesPtr& names, std::ostream& section);
    std::string WriteCommon(const OgCallFrameInfo::CommonPtr& common, std::ostream& section);
    void WriteRows(std::ostream& body);
    void WriteEnds(std::ostream& body);
    std::string Prefix(const Open& block) const;

    std::string word_;
    std::function<void(const std::string&, std::ostream&)> writeLine_;
    std::function<std::string(const std::string&)> asmName_;
    std::vector<std::pair<OgCfiNamesPtr, std::string>> names_;
    std::vector<std::pair<OgCallFrameInfo::CommonPtr, std::string>> commons_;
    std::uint32_t blocks_ = 0;
    std::vector<std::unique_ptr<Open>> open_;
};
