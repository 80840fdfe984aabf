#pragma once
#include "assembler/cfi/AcfiAfe.h"

// The directive parser's view of the back-end interface: every look at the current token is made
// after skipping blanks, whatever the engine's scanner leaves current after a step, so the
// parser's reading does not depend on where blanks fall in the line.
class ACfiTokens final : public AcfiAfe {
public:
    explicit ACfiTokens(AcfiAfe& afe) : afe_(afe) {}

    void ReportMessage(const std::optional<std::string>& text) override { afe_.ReportMessage(text); }
    void ReportText(const std::string& text) override { afe_.ReportText(text); }
    void RequestPositionCallback(PositionCallback callback) override { afe_.RequestPositionCallback(std::move(callback)); }
    void InsertBackTrace(const WriteBackTrace& write, AcfiStatement* statement,
                         const std::optional<std::string>& functionName) override {
        afe_.InsertBackTrace(write, statement, functionName);
    }
    AcfiStatement* CurrentStatement() override { return afe_.CurrentStatement(); }
    bool SegmentTypeOf(const std::string& name, int32_t& type) override { return afe_.SegmentTypeOf(name, type); }
    bool LocalLabelPosition(const std::string& name, int32_t& segment, uint32_t& offset) override {
        return afe_.LocalLabelPosition(name, segment, offset);
    }
    std::optional<std::string> CurrentSegmentName() override { return afe_.CurrentSegmentName(); }
    int32_t SegmentCount() override { return afe_.SegmentCount(); }
    int32_t ModuleCount() override { return afe_.ModuleCount(); }
    void NextToken() override { afe_.NextToken(); }
    void SkipBlanks() override { afe_.SkipBlanks(); }
    std::optional<std::string> TokenAsName() override { return Skipped().TokenAsName(); }
    std::optional<std::string> FunctionLabelName() override { return Skipped().FunctionLabelName(); }
    bool SegmentKindKeyword(int32_t& value) override { return Skipped().SegmentKindKeyword(value); }
    bool IsComma() override { return Skipped().IsComma(); }
    bool IsOpenParen() override { return Skipped().IsOpenParen(); }
    bool IsCloseParen() override { return Skipped().IsCloseParen(); }
    bool IsPlus() override { return Skipped().IsPlus(); }
    bool IsMinus() override { return Skipped().IsMinus(); }
    bool TokenAsNumber(int32_t& value) override { return Skipped().TokenAsNumber(value); }
    void SkipLine() override { afe_.SkipLine(); }
    bool EndOfDirective() override { return afe_.EndOfDirective(); }
    // Steps over the current token (the one before the colon) and tells whether ":" follows; the
    // colon stays current.
    bool TakeColon() override { return afe_.TakeColon(); }
    bool Expression(int32_t& value) override { return afe_.Expression(value); }
    bool ExpressionBeforeParen(int32_t& value) override { return afe_.ExpressionBeforeParen(value); }

    // The token helpers of the directive parsers, for the runs of "read this, else fail". Each
    // steps over the current token when it is what the directive needs; otherwise it reports
    // `failure` and the token stays current.
    std::optional<std::string> ParseName(const char* failure) {
        std::optional<std::string> name = TokenAsName();
        Expect(name.has_value(), failure);
        return name;
    }
    // `present`: the current token is the one needed (the caller's test of it).
    bool Expect(bool present, const char* failure) {
        if (!present) {
            ReportText(failure);
            return false;
        }
        NextToken();
        return true;
    }

private:
    AcfiAfe& Skipped() {
        afe_.SkipBlanks();
        return afe_;
    }
    AcfiAfe& afe_;
};
