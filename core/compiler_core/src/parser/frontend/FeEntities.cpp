// Entity operations the adaptor's symbols ask of the front end: display names, the printed
// form of constants, text kept for the whole run, the recorded `main` and the walk over the
// pragmas attached to an entity.

#include <cstdio>
#include <algorithm>
#include <deque>
#include <string>

#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "core/compiler_core/src/parser/frontend/FeFrontEndState.h"

namespace fe {

namespace {

// Turns entities and constants into the text that messages show, and holds two pieces of data that
// outlive a call. ConstantText does the main work: the characters of strings go through
// AppendEscaped, addresses through EntityDisplayName and floating values through the installed
// float hook. The recorded main routine is a borrowed pointer, while KeepText owns copies that
// last until the process ends.
const Routine* mainRoutine = nullptr;

void AppendEscaped(std::string& out, unsigned char c) {
    switch (c) {
    case '\n': out += "\\n"; return;
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    case '\0': out += "\\0"; return;
    case '\\': out += "\\\\"; return;
    case '"': out += "\\\""; return;
    default: break;
    }
    // Three octal digits are written every time, so byte 7 followed by the character 1 gives \0071
    // and the 1 cannot be read as part of the escape.
    if (c < 0x20 || c >= 0x7f) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\%03o", c);
        out += buffer;
        return;
    }
    out += static_cast<char>(c);
}

}  // namespace

std::string EntityDisplayName(const Entity& entity) {
    if (entity.generatedName || entity.name == nullptr)
        return "<unnamed>";
    return entity.name;
}

std::string ConstantText(const Constant& constant) {
    switch (constant.kind) {
    case ConstantKind::Integer:
        return constant.integerText;
    case ConstantKind::String: {
        // The stored length counts the terminating character of the literal; a wide literal
        // keeps each character in its element's bytes, the lowest first.
        const TypeRecord* array = SkipTypeRefs(constant.type);
        const TypeRecord* element =
            array != nullptr && array->kind == TypeKind::Array ? SkipTypeRefs(array->referenced) : nullptr;
        // Characters count as narrow when the type is no array or its element size is 0 or 1, so a
        // missing type still prints as a plain string.
        const std::uint64_t width = element != nullptr && element->size > 1 ? element->size : 1;
        std::string text = width > 1 ? "L\"" : "\"";
        std::uint64_t length = constant.stringLength;
        const auto value = [&](std::uint64_t i) {
            std::uint32_t v = 0;
            // Going from the highest byte down leaves the first stored byte lowest: bytes 41 00 at
            // width 2 give 0x0041.
            for (std::uint64_t b = width; b-- > 0;)
                v = (v << 8) | static_cast<unsigned char>(constant.stringChars[i * width + b]);
            return v;
        };
        // At most one trailing zero is dropped. "ab" stored with length 3 prints two characters,
        // while an array filled without a terminator keeps its last one.
        if (length > 0 && constant.stringChars != nullptr && value(length - 1) == 0) --length;
        for (std::uint64_t i = 0; constant.stringChars != nullptr && i < length; ++i) {
            const std::uint32_t v = value(i);
            // AppendEscaped takes one byte, so larger wide characters are written here: 0x20AC
            // becomes \x20ac.
            if (v > 0xff) {
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "\\x%x", static_cast<unsigned>(v));
                text += buffer;
            } else {
                AppendEscaped(text, static_cast<unsigned char>(v));
            }
        }
        return text + "\"";
    }
    case ConstantKind::Address: {
        if (constant.subKind == kSegmentOperatorSubKind && constant.segment != nullptr) {
            // These texts repeat the table in SegmentOperatorString, in the same order; a change
            // to one needs the same change in the other.
            static const char* const kOperators[] = {"__segment_begin", "__segment_end", "__segment_size"};
            const char* op = constant.segment->op < 3 ? kOperators[constant.segment->op] : "__segment_operator";
            return std::string(op) + "(\"" + (constant.segment->name ? constant.segment->name : "") + "\")";
        }
        std::string text = "&";
        text += constant.addressEntity != nullptr ? EntityDisplayName(*constant.addressEntity) : "<unknown>";
        // A negative offset brings its own minus sign, so x with -4 prints as &x-4; offset 0 adds
        // nothing.
        if (constant.addressOffset > 0)
            text += "+" + std::to_string(constant.addressOffset);
        else if (constant.addressOffset < 0)
            text += std::to_string(constant.addressOffset);
        return text;
    }
    case ConstantKind::Float: {
        // The value in the target's floating type when it is known, else the literal as written.
        const FloatOperations& floats = InstalledHooks().floats;
        if (constant.floatType != 0 && floats.toText != nullptr) {
            InternalFloat value;
            value.type = constant.floatType;
            // Element 1 holds the status and elements 2 to 8 the seven payload words; element 0 is
            // not used here.
            value.status = constant.floatValue[1];
            std::copy(constant.floatValue + 2, constant.floatValue + 9, value.payload);
            const TypeRecord* type = constant.type != nullptr ? SkipTypeRefs(constant.type) : nullptr;
            // Without a floating type on the constant, the value is printed as a double.
            const FloatKind kind = type != nullptr && type->kind == TypeKind::Float ? type->floatKind : FloatKind::Double;
            return floats.toText(kind, value);
        }
        return constant.integerText.empty() ? "<constant>" : constant.integerText;
    }
    case ConstantKind::Aggregate:
    case ConstantKind::Repetition:
        return "{...}";
    default:
        return "<constant>";
    }
}

const char* KeepText(std::string_view text) {
    // A deque never moves its elements, so the pointers handed out stay valid.
    static std::deque<std::string> store;
    // Each call stores a new copy, even of a text already kept, and nothing is removed. The copy
    // also supplies the terminating zero that a view may lack.
    return store.emplace_back(text).c_str();
}

void RecordMainRoutine(const Routine* routine) { mainRoutine = routine; }
const Routine* MainRoutine() { return mainRoutine; }

const PragmaRecord* FindAssociatedPragma(const Entity& entity, const PragmaRecord* current,
                                         const TypeRecord* /*parentClass*/) {
    auto it = entity.pragmas.begin();
    if (current != nullptr) {
        while (it != entity.pragmas.end() && *it != current)
            ++it;
        if (it == entity.pragmas.end())
            return nullptr;
        ++it;
    }
    return it == entity.pragmas.end() ? nullptr : *it;
}

}  // namespace fe
