#pragma once
#include "assembler/cfi/AcfiAfe.h"
#include "assembler/AsmTypes.h"
#include "ToolUtil/check/GeAssert.h"

namespace quilla {

// The engine's side of the call-frame-information seam: AcfiAfe over the engine's reader,
// symbol table, segments and object records, and the calls into the CFI directive language
// when this build carries it.
class AsmAcfi final : public AcfiAfe {
public:
    // What the adapter needs of the assembler, and no more: the current line's tokens, the
    // statement being read, segments and symbols, and the reports. The engine implements it.
    class Host {
    public:
        virtual const Token& CfiToken() const = 0;
        virtual void CfiNext() = 0;
        virtual void CfiSkipBlanks() = 0;
        virtual void CfiSkipLine() = 0;
        virtual int32_t CfiAbsolute(bool& ok) = 0;      // an absolute expression from the current token
        virtual bool CfiOperatorWord(const Token& t) const = 0;  // the token is an expression operator
        virtual Entry* CfiKeyword(const std::string& text, int mode) = 0;
        virtual Stmt* CfiStatement() const = 0;          // the statement being read, or null
        virtual Label* CfiSymbol(const std::string& name) = 0;  // an existing user symbol, or null
        virtual void CfiSolve(Expr* e) = 0;
        virtual const Segment* CfiSegmentNamed(const std::string& name) const = 0;
        virtual const Segment* CfiCurrentSegment() const = 0;  // null outside relocatable parts
        virtual int CfiSegmentOpenings() const = 0;
        virtual int CfiModuleCount() const = 0;
        virtual void CfiError(const std::string& text) = 0;  // error 103 with the text
        [[noreturn]] virtual void CfiInternalError(const char* function, const char* diagnostic) = 0;

    protected:
        ~Host() = default;
    };

    explicit AsmAcfi(Host& host);
    ~AsmAcfi() override;
    AsmAcfi(const AsmAcfi&) = delete;
    AsmAcfi& operator=(const AsmAcfi&) = delete;

    // Failed checks of the shared code go to this engine from its construction on. A caller
    // that keeps the engine between its own calls (the compiler's line mode) releases them,
    // which gives the checks back to whoever had them before, and claims them per call.
    // Claims nest as engines do: the last one made is the first released.
    void ClaimChecks();
    void ReleaseChecks();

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
    Host& a_;
    Host* previousEngine_ = nullptr;
    GeInternalErrorHandler previousHandler_ = nullptr;
};

}  // namespace quilla
