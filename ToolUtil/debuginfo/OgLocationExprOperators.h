#pragma once
#include <cstdint>

// The operator tables shared by every printer, writer and reader of location expressions: the
// assembler notation's word, the debug notation's text and its precedence level (0 where the
// operator prints otherwise).
struct OgLocationOperatorInfo {
    const char* asmName;
    const char* text;
    int level;
};

// Null for an operator number outside the tables.
const OgLocationOperatorInfo* OgLocationUnaryOperator(std::int32_t op);
const OgLocationOperatorInfo* OgLocationBinaryOperator(std::int32_t op);
