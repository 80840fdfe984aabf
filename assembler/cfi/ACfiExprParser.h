#pragma once
#include <cstdint>
#include <string>

#include "ToolUtil/debuginfo/OgCallFrameInfoRowBuilder.h"
#include "ToolUtil/debuginfo/OgLocationExpr.h"
#include "assembler/cfi/ACfiBlock.h"

class AcfiAfe;

// Reads the CFA expressions of CFI rules, written in prefix form ("ADD(SP, LITERAL(2))"), into
// location-expression trees, checking names and offsets against the block in whose context the
// rule stands (its names and its common block's data alignment). The first problem is reported
// once and ends the reading.
class ACfiExprParser {
public:
    ACfiExprParser(AcfiAfe& afe, ACfiBlock& block) : afe_(afe), block_(block) {}

    // One expression starting at the current token.
    bool Expression(OgLocationExprPtr& expr);
    bool HasError() const { return error_; }

protected:
    bool Fail(const std::string& message);
    // An error the back-end interface has reported itself.
    bool Failed() {
        error_ = true;
        return false;
    }
    // The offset after a name: ", e", "+ e", "- e" or nothing (0), checked against the data
    // alignment: a multiple of it whose quotient is >= 0 for a CFA rule, <= 0 for a resource rule.
    bool Offset(std::int32_t& offset, bool forCfa);
    bool CheckOffset(std::int32_t offset, bool forCfa);
    // "(" cfa "," offset ["," size] ")" after "FRAME"; `size` is 0 when none was given.
    bool FrameOperand(ACfiCfa*& cfa, std::int32_t& offset, std::int32_t& size);
    OgLocationExprPtr FrameLoad(const ACfiCfa& cfa, std::int32_t offset, std::int32_t size);
    bool Keyword(const char* word);
    // The forms of an expression after its first name.
    bool LiteralExpression(OgLocationExprPtr& expr);
    bool FrameExpression(OgLocationExprPtr& expr);
    bool LoadExpression(OgLocationExprPtr& expr);
    bool OperatorExpression(int arity, std::int32_t code, OgLocationExprPtr& expr);
    bool NamedExpression(const std::string& name, OgLocationExprPtr& expr);
    bool TakeOpenParen();
    bool TakeCloseParen();
    bool TakeComma();

    AcfiAfe& afe_;
    ACfiBlock& block_;
    const ACfiCfa* ruleCfa_ = nullptr;  // the CFA whose rule is being read
    bool error_ = false;
};

// Reads and writes the rule of a resource.
class ACfiResourceRuleParser : public ACfiExprParser {
public:
    ACfiResourceRuleParser(AcfiAfe& afe, ACfiBlock& block, OgCallFrameInfoRowBuilder& rows)
        : ACfiExprParser(afe, block), rows_(rows) {}
    bool Parse(ACfiResource& resource);
    bool IsConcat() const { return concat_; }
    bool IsUndefined() const { return undefined_; }

private:
    void PartsUndefined(const ACfiResource& resource);
    OgCallFrameInfoRowBuilder& rows_;
    bool concat_ = false;
    bool undefined_ = false;
};

// Reads and writes the rule of a CFA. "USED" and "NOTUSED" are allowed in common blocks only.
class ACfiCfaRuleParser : public ACfiExprParser {
public:
    ACfiCfaRuleParser(AcfiAfe& afe, ACfiBlock& block, OgCallFrameInfoRowBuilder& rows, bool allowUsed)
        : ACfiExprParser(afe, block), rows_(rows), allowUsed_(allowUsed) {}
    bool Parse(ACfiCfa& cfa);
    bool IsNotUsed() const { return notUsed_; }

private:
    bool ReadAddress(ACfiCfa& cfa, ACfiResource*& resource, std::int32_t& offset, OgLocationExprPtr& expr);
    OgCallFrameInfoRowBuilder& rows_;
    bool allowUsed_;
    bool notUsed_ = false;
};
