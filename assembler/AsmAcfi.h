#pragma once
#include "assembler/AcfiAfe.h"

namespace quilla {

class AsmEngine;

// The engine's side of the call-frame-information seam: AcfiAfe over the engine's reader,
// symbol table, segments and object records, and the calls into the CFI directive language
// when this build carries it.
class AsmAcfi final : public AcfiAfe {
public:
    explicit AsmAcfi(AsmEngine& engine);
    ~AsmAcfi() override;
    AsmAcfi(const AsmAcfi&) = delete;
    AsmAcfi& operator=(const AsmAcfi&) = delete;

    int ParseDirective();
    void ModuleStart();
    void ModuleEnd();
    void RunEnd();

    void ReportMessage(const std::optional<std::string>& text) override;
    void ReportText(const std::string& text) override;
    void RequestPositionCallback(PositionCallback callback) override;
    void InsertBackTrace(const WriteBackTrace& write, AcfiStatement* statement,
                         const std::optional<std::string>& functionName) override;
    AcfiStatement* CurrentStatement() override;
    bool SegmentTypeOf(const std::string& name, int32_t& type) override;
    bool LocalLabelPosition(const std::string& name, int32_t& segment, uint32_t& offset) override;
    std::optional<std::string> CurrentSegmentName() override;
    int32_t SegmentCount() override;
    int32_t ModuleCount() override;
    void NextToken() override;
    void SkipBlanks() override;
    std::optional<std::string> TokenAsName() override;
    std::optional<std::string> FunctionLabelName() override;
    bool SegmentKindKeyword(int32_t& value) override;
    bool IsComma() override;
    bool IsOpenParen() override;
    bool IsCloseParen() override;
    bool IsPlus() override;
    bool IsMinus() override;
    bool TokenAsNumber(int32_t& value) override;
    void SkipLine() override;
    bool EndOfDirective() override;
    bool TakeColon() override;
    bool Expression(int32_t& value) override;
    bool ExpressionBeforeParen(int32_t& value) override;

private:
    AsmEngine& a_;
};

}  // namespace quilla
