/*
 * Looks up the wording of an adaptor message by its number. The pairs of number and text sit in
 * one constant table in ascending order, and Text scans it from the front. Placeholders such as
 * %sq or %t are part of the stored text and come back unfilled, so the caller has to supply what
 * belongs there.
 */
#include "core/compiler_core/src/ir/PaMessageTable.h"

#include <utility>

namespace {

// Texts the system fixes; the numbers between them are not used by this compiler.
constexpr std::pair<std::uint16_t, const char*> kTexts[] = {
    {1038, "expected a string literal"},
    {1056, "the type attribute %sq is not allowed on this declaration"},
    {1058, "illegal declaration"},
    {1059, "illegal literal"},
    {1060, "old unsupported #pragma encountered"},
    {1061, "unrecognized syntax in #pragma"},
    {1063, "cannot create a pointer to the type %t"},
    {1065, "memory attribute duplicated"},
    {1067, "type attribute repeated"},
    {1068, "object attribute repeated"},
    {1070, "unrecognized syntax in memory #pragma"},
    {1071, "unrecognized syntax in dataseg #pragma"},
    {1072, "unrecognized syntax in constseg #pragma"},
    {1073, "unrecognized syntax in function #pragma"},
    {1074, "more than one #pragma type_attribute for this declaration"},
    {1075, "more than one #pragma object_attribute for this declaration"},
    {1076, "more than one #pragma location for this declaration"},
    {1077, "more than one #pragma vector for this declaration"},
    {1078, "duplicate type qualifier"},
    {1079, "duplicate location supplied, directly and with #pragma locate"},
    {1080, "vector given both by #pragma function and #pragma vector"},
    {1081, "expected data object attributes from #pragma object_attribute"},
    {1082, "expected function object attributes from #pragma object_attribute"},
    {1083, "illegal diagnostic tag supplied, discarded"},
    {1084, "diagnostic tag can not have it's level changed, discarded"},
    {1085, "Norvik keyword %sq1 used with Norvik extended language disabled%s2"},
    {1088, "initialized variable can not have __no_init attribute, discarded"},
    {1089, "Norvik extended keyword %sq1 used with Norvik extended language disabled%s2"},
    {1094, "expected a string literal"},
    {1095, "the type attribute %sq is not allowed on function types"},
    {1096, "the type attribute %sq is not allowed on object types"},
    {1097, "the keyword %sq1 is not available with the current settings%s2"},
    {1105, "#pragma required can only refer to a function or a variable"},
    {1107, "segment has not been declared using #pragma segment"},
    {1108, "segment has already been declared"},
    {1114, "more than one pragma of this kind active for this declaration"},
    {1115, "invalid data alignment value"},
    {1116, "data alignment value must not be negative"},
    {1119, "pragma %sq (%p) may not be used here"},
};

}  // namespace

// The result points at a string literal in the table, so it stays valid for the whole run and must
// not be freed. Number 1038 is answered as well, although it lies below kFirst.
const char* PaMessage::Text(std::uint16_t number) {
    for (const auto& [n, text] : kTexts) {
        if (n == number)
            return text;
    }
    // Being inside kFirst to kLast does not guarantee a text: 1057 falls in a gap of the table and
    // ends here. Callers have to test for null before they print.
    return nullptr;
}
