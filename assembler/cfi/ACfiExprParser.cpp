/*
 * Reads the operand part of CFI directives and turns it into location expressions and row rules.
 * The token helpers at the top step forward once they have recognised the current token, so a rule
 * parser can try one form after another at the same place. The resource and CFA rule parsers
 * handle the forms that have a row rule of their own and leave everything else to the recursive
 * expression parser, whose result is stored as an expression rule. A false return ends the parse
 * at every level above it. The field ruleCfa_ must be set before operands are read, because it
 * decides whether frames may be mentioned in them.
 */
#include "assembler/cfi/ACfiExprParser.h"

#include <array>

#include "ToolUtil/debuginfo/OgLocationBinaryOp.h"
#include "ToolUtil/debuginfo/OgLocationFrameAddress.h"
#include "ToolUtil/debuginfo/OgLocationLiteral.h"
#include "ToolUtil/debuginfo/OgLocationLoad.h"
#include "ToolUtil/debuginfo/OgLocationRegister.h"
#include "ToolUtil/debuginfo/OgLocationTrinaryOp.h"
#include "ToolUtil/debuginfo/OgLocationUnaryOp.h"
#include "ToolUtil/tavroformat/OgSegmentConstants.h"
#include "assembler/cfi/AcfiAfe.h"
#include "assembler/cfi/ACfiText.h"

namespace {

struct Operator {
    const char* name;
    int arity;
    // Numbered separately for each arity: UMINUS, ADD and IF all have 1. The code therefore means
    // nothing without the arity, which picks the Create call in OperatorExpression.
    std::int32_t code;
};

// Searched in this order ("OR" before "AND").
constexpr std::array<Operator, 21> kOperators = {{
    {"UMINUS", 1, 1}, {"COMPLEMENT", 1, 2}, {"NOT", 1, 3}, {"ADD", 2, 1}, {"SUB", 2, 2}, {"MUL", 2, 3},
    {"DIV", 2, 4}, {"MOD", 2, 5}, {"XOR", 2, 6}, {"OR", 2, 8}, {"AND", 2, 7}, {"EQ", 2, 12}, {"NEQ", 2, 13},
    {"LT", 2, 14}, {"LE", 2, 15}, {"GT", 2, 16}, {"GE", 2, 17}, {"LSHIFT", 2, 9}, {"RSHIFTL", 2, 10},
    {"RSHIFTA", 2, 11}, {"IF", 3, 1},
}};

// The assembler's 32-bit values extended with zeros.
OgLocationExprPtr Literal(std::int32_t value) {
    // The cast must come before any widening: -4 is passed on as 0xFFFFFFFC, where widening the
    // signed value directly would fill the upper bits with ones.
    return OgLocationLiteral::Create(static_cast<std::uint32_t>(value), 0);
}

}  // namespace

// Returns false in every case, so that callers can report and give up in a single return
// statement.
bool ACfiExprParser::Fail(const std::string& message) {
    afe_.ReportText(message);
    error_ = true;
    return false;
}

// Consumes the token on a match only. After a miss the same token is still current and the next
// alternative can be tried on it.
bool ACfiExprParser::Keyword(const char* word) {
    const auto name = afe_.TokenAsName();
    if (!name || !ACfiSameName(*name, word))
        return false;
    afe_.NextToken();
    return true;
}

bool ACfiExprParser::TakeOpenParen() {
    if (!afe_.IsOpenParen())
        return Fail("Expected a left parenthesis '('");
    afe_.NextToken();
    return true;
}

bool ACfiExprParser::TakeCloseParen() {
    if (!afe_.IsCloseParen())
        return Fail("Expected a right parenthesis ')'");
    afe_.NextToken();
    return true;
}

bool ACfiExprParser::TakeComma() {
    if (!afe_.IsComma())
        return Fail("Expected a comma ','");
    afe_.NextToken();
    return true;
}

// Offsets must be multiples of the common block's data alignment, with a sign that depends on
// their use. With an alignment of 4, a CFA offset of 8 gives the quotient 2 and passes while -8
// fails; for a value stored relative to a frame, -8 passes and 8 fails. Zero passes both ways, and
// -6 fails as not divisible. The zero test comes first because the remainder would otherwise
// divide by zero.
bool ACfiExprParser::CheckOffset(std::int32_t offset, bool forCfa) {
    const std::int32_t align = block_.DataAlign();
    if (align == 0 || offset % align != 0)
        return Fail("Offset not correctly data-aligned");
    const std::int32_t quotient = offset / align;
    if (forCfa ? quotient < 0 : quotient > 0)
        return Fail("Offset not correctly data-aligned (wrong sign)");
    return true;
}

// The offset is optional and is introduced by a comma, a plus or a minus. Without one of these it
// stays 0 and no token is consumed, but the alignment check still runs.
bool ACfiExprParser::Offset(std::int32_t& offset, bool forCfa) {
    offset = 0;
    if (afe_.IsComma() || afe_.IsPlus() || afe_.IsMinus()) {
        const bool negate = afe_.IsMinus();
        afe_.NextToken();
        std::int32_t value = 0;
        if (!afe_.Expression(value))
            return Failed();
        // Negating in unsigned arithmetic keeps the smallest 32-bit value defined; it wraps to
        // itself instead of overflowing. An ordinary 8 after a minus becomes -8.
        offset = negate ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value)) : value;
    }
    return CheckOffset(offset, forCfa);
}

// Expects the word FRAME to be consumed already. The offset is returned without an alignment
// check, so callers have to run CheckOffset themselves.
bool ACfiExprParser::FrameOperand(ACfiCfa*& cfa, std::int32_t& offset, std::int32_t& size) {
    if (ruleCfa_ != nullptr)
        return Fail("Can not use the frame operator for a CFA");
    if (!TakeOpenParen())
        return false;
    const auto name = afe_.TokenAsName();
    cfa = name ? block_.NamesBlock().FindCfa(*name) : nullptr;
    if (cfa == nullptr)
        return Fail("Expected a CFA name");
    afe_.NextToken();
    if (!TakeComma())
        return false;
    if (!afe_.ExpressionBeforeParen(offset))
        return Failed();
    // Zero marks an omitted size. It can't be confused with a written one, since a written 0 fails
    // the range test below.
    size = 0;
    if (afe_.IsComma()) {
        afe_.NextToken();
        if (!afe_.ExpressionBeforeParen(size))
            return Failed();
        if (size < 1 || size > 4)
            return Fail("Size must be in the range 1 - 4");
    }
    return TakeCloseParen();
}

// Builds a load of size bytes at the frame's address plus offset, in the CFA's address space. The
// size must already be known to lie in 1 to 4.
OgLocationExprPtr ACfiExprParser::FrameLoad(const ACfiCfa& cfa, std::int32_t offset, std::int32_t size) {
    const OgLocationExprPtr address = OgLocationBinaryOp::Create(
        OgLocationBinaryOp::kAdd, OgLocationFrameAddress::Create(cfa.frame), Literal(offset));
    return OgLocationLoad::Create(address, static_cast<std::uint8_t>(size), cfa.addressSpace);
}

// Built-in words are tried before the names block, so inside an expression a resource that shares
// its name with an operator is read as the operator. Operands of LOAD and of the operators come
// back here, which is how nesting works.
bool ACfiExprParser::Expression(OgLocationExprPtr& expr) {
    std::int32_t number = 0;
    if (afe_.TokenAsNumber(number)) {
        afe_.NextToken();
        expr = Literal(number);
        return true;
    }
    const auto name = afe_.TokenAsName();
    if (!name)
        return Fail("Invalid expression");
    if (ACfiSameName(*name, "LITERAL"))
        return LiteralExpression(expr);
    if (ACfiSameName(*name, "FRAME"))
        return FrameExpression(expr);
    if (ACfiSameName(*name, "LOAD"))
        return LoadExpression(expr);
    for (const Operator& op : kOperators)
        if (ACfiSameName(*name, op.name))
            return OperatorExpression(op.arity, op.code, expr);
    return NamedExpression(*name, expr);
}

// "LITERAL" "(" value ")"
bool ACfiExprParser::LiteralExpression(OgLocationExprPtr& expr) {
    afe_.NextToken();
    if (!TakeOpenParen())
        return false;
    std::int32_t value = 0;
    if (!afe_.ExpressionBeforeParen(value))
        return Failed();
    if (!TakeCloseParen())
        return false;
    expr = Literal(value);
    return true;
}

// "FRAME" "(" cfa "," offset "," size ")": the value stored in the frame.
bool ACfiExprParser::FrameExpression(OgLocationExprPtr& expr) {
    afe_.NextToken();
    ACfiCfa* cfa = nullptr;
    std::int32_t offset = 0, size = 0;
    if (!FrameOperand(cfa, offset, size))
        return false;
    // The size may be left out in a resource rule, but a load inside an expression has no resource
    // to take it from.
    if (size == 0)
        return Fail("Need a size between 1 and 4");
    if (!CheckOffset(offset, false))
        return false;
    expr = FrameLoad(*cfa, offset, size);
    return true;
}

// "LOAD" "(" size "," segment-kind "," address ")"
bool ACfiExprParser::LoadExpression(OgLocationExprPtr& expr) {
    afe_.NextToken();
    std::int32_t size = 0, kind = 0;
    if (!TakeOpenParen())
        return false;
    if (!afe_.ExpressionBeforeParen(size))
        return Failed();
    // Has to precede the narrowing to eight bits in the Create call, where 257 would turn into 1.
    if (size < 1 || size > 4)
        return Fail("Size must be in the range 1 - 4");
    if (!TakeComma())
        return false;
    if (!afe_.SegmentKindKeyword(kind))
        return Fail("Expected a segment kind");
    afe_.NextToken();
    if (!TakeComma())
        return false;
    OgLocationExprPtr address;
    if (!Expression(address) || !TakeCloseParen())
        return false;
    expr = OgLocationLoad::Create(address, static_cast<std::uint8_t>(size), address_space_of_segment_type(kind));
    return true;
}

// An operator's name and its operands in parentheses, separated by commas.
bool ACfiExprParser::OperatorExpression(int arity, std::int32_t code, OgLocationExprPtr& expr) {
    afe_.NextToken();
    if (!TakeOpenParen())
        return false;
    OgLocationExprPtr operands[3];
    // For ADD(LITERAL(8), 4) the first pass reads LITERAL(8) and the second takes the comma and
    // then 4. A third operand would fail at the closing parenthesis, a missing one at the comma.
    for (int i = 0; i < arity; ++i) {
        if (i > 0 && !TakeComma())
            return false;
        if (!Expression(operands[i]))
            return false;
    }
    if (!TakeCloseParen())
        return false;
    if (arity == 1)
        expr = OgLocationUnaryOp::Create(code, operands[0]);
    else if (arity == 2)
        expr = OgLocationBinaryOp::Create(code, operands[0], operands[1]);
    else
        expr = OgLocationTrinaryOp::Create(code, operands[0], operands[1], operands[2]);
    return true;
}

// A resource stands for its register's value, a CFA for its frame's address.
bool ACfiExprParser::NamedExpression(const std::string& name, OgLocationExprPtr& expr) {
    // Resources are looked up first, so a resource hides a CFA of the same name.
    if (ACfiResource* resource = block_.NamesBlock().FindResource(name)) {
        afe_.NextToken();
        expr = OgLocationRegister::Create(resource->resource);
        return true;
    }
    if (ACfiCfa* cfa = block_.NamesBlock().FindCfa(name)) {
        // The rule for a CFA can't depend on any CFA, itself included.
        if (ruleCfa_ != nullptr)
            return Fail("Refering to CFA " + cfa->name + " in an expression for CFA " + ruleCfa_->name);
        afe_.NextToken();
        expr = OgLocationFrameAddress::Create(cfa->frame);
        return true;
    }
    return Fail("Unknown operator " + name);
}

// ---- resource rules

void ACfiResourceRuleParser::PartsUndefined(const ACfiResource& resource) {
    // Walks down through nested parts but leaves the resource itself alone; its own rule is set by
    // the caller. The parts must not form a cycle, or the recursion would not end.
    for (const ACfiResource* part : resource.parts) {
        rows_.Undefined(part->resource);
        PartsUndefined(*part);
    }
}

// Gives the resource one rule and, except for CONCAT, marks its parts undefined so that no earlier
// rule of theirs stays beside it. Clearing ruleCfa_ permits CFA names and FRAME in the operand.
bool ACfiResourceRuleParser::Parse(ACfiResource& resource) {
    ruleCfa_ = nullptr;
    if (Keyword("SAMEVALUE")) {
        rows_.SameValue(resource.resource);
        PartsUndefined(resource);
        return true;
    }
    if (Keyword("UNDEFINED")) {
        rows_.Undefined(resource.resource);
        PartsUndefined(resource);
        undefined_ = true;
        return true;
    }
    if (Keyword("CONCAT")) {
        if (resource.parts.empty())
            return Fail("The rule concat is used on resource " + resource.name + " which doesn't have resource parts");
        // The parts keep their own rules here, because the resource's value is put together from
        // them.
        rows_.Concat(resource.resource);
        concat_ = true;
        return true;
    }
    const auto name = afe_.TokenAsName();
    if (name) {
        if (ACfiResource* other = block_.NamesBlock().FindResource(*name)) {
            afe_.NextToken();
            rows_.InResource(resource.resource, other->resource);
            PartsUndefined(resource);
            return true;
        }
        // A bare CFA name means the value stored at that frame plus the offset. Inside an
        // expression the same name stands for the frame's address itself.
        if (ACfiCfa* cfa = block_.NamesBlock().FindCfa(*name)) {
            afe_.NextToken();
            std::int32_t offset = 0;
            if (!Offset(offset, false))
                return false;
            rows_.AtFrame(resource.resource, cfa->frame, offset);
            PartsUndefined(resource);
            return true;
        }
        if (ACfiSameName(*name, "FRAME")) {
            afe_.NextToken();
            ACfiCfa* cfa = nullptr;
            std::int32_t offset = 0, size = 0;
            if (!FrameOperand(cfa, offset, size) || !CheckOffset(offset, false))
                return false;
            // The size is in bytes and the resource's size in bits. For a 32-bit resource, size 4
            // gives 32 and the plain frame rule is enough, as it is when the size is omitted; size
            // 2 gives 16 and needs an explicit load of that width.
            if (size != 0 && size * 8 != resource.size)
                rows_.ResourceExpression(resource.resource, FrameLoad(*cfa, offset, size));
            else
                rows_.AtFrame(resource.resource, cfa->frame, offset);
            PartsUndefined(resource);
            return true;
        }
    }
    // No token has been consumed on the way here, so the expression starts at the rule's first
    // word.
    OgLocationExprPtr expr;
    if (!Expression(expr))
        return false;
    rows_.ResourceExpression(resource.resource, expr);
    PartsUndefined(resource);
    return true;
}

// ---- CFA rules

bool ACfiCfaRuleParser::ReadAddress(ACfiCfa& cfa, ACfiResource*& resource, std::int32_t& offset,
                                    OgLocationExprPtr& expr) {
    // On success a non-null resource means the address is that resource plus offset, and expr is
    // left untouched; a null resource means expr holds the address.
    const auto name = afe_.TokenAsName();
    resource = name ? block_.NamesBlock().FindResource(*name) : nullptr;
    if (resource != nullptr) {
        afe_.NextToken();
        return Offset(offset, true);
    }
    return Expression(expr);
}

bool ACfiCfaRuleParser::Parse(ACfiCfa& cfa) {
    // Set before anything is read, so that FrameOperand and NamedExpression refuse frames in this
    // rule.
    ruleCfa_ = &cfa;
    if (allowUsed_) {
        // Tested before the frame's kind, since every kind accepts it when allowUsed_ is on.
        if (Keyword("NOTUSED")) {
            rows_.CfaNotUsed(cfa.frame);
            notUsed_ = true;
            return true;
        }
        if (cfa.kind == ACfiCfa::kStaticOverlayFrame) {
            if (Keyword("USED")) {
                rows_.CfaUsed(cfa.frame);
                return true;
            }
            return Fail("Static overlay CFA " + cfa.name + " can only have rule used or notused");
        }
    }
    ACfiResource* resource = nullptr;
    std::int32_t offset = 0;
    OgLocationExprPtr expr;
    // With allowUsed_ off, a static overlay frame gets this far too, and a mistake in its operand
    // is reported instead of the error about its kind.
    if (!ReadAddress(cfa, resource, offset, expr))
        return false;
    // Outside common blocks a static overlay frame has no rule it could take.
    if (cfa.kind == ACfiCfa::kStaticOverlayFrame)
        return Fail("Static overlay CFA " + cfa.name + " can only have rule used or notused");
    if (resource != nullptr) {
        rows_.CfaResourceOffset(cfa.frame, resource->resource, offset);
        for (const ACfiResource* part : resource->parts)
            rows_.Undefined(part->resource);
    } else {
        rows_.CfaExpression(cfa.frame, expr);
    }
    return true;
}
