#pragma once
#include <concepts>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
struct xml_node_struct;
}

// The integer types a named value holds (bool has overloads of its own).
template <typename T>
concept PxXmlInteger = std::integral<T> && !std::same_as<T, bool>;

// A handle on one element of an XML document (PxXmlTree). Copying a handle is cheap and the
// copy refers to the same element; handles are passed by value, and every operation works
// through a const handle. A handle that refers to no element (a child that was not found) is
// null: it converts to false, which ends every navigation loop, and every operation on it does
// nothing and answers "nothing there".
//
// Named values: a value named K of an element is a child element K whose text is the value
// (<K>text</K>); several values of one name keep the order in which they were added. Integers
// are written in decimal, booleans as 1 and 0. Element and value names that are not XML names
// (a blank, a leading digit, ...) are escaped in the file as _xHH_ per byte and read back
// unchanged, so any name the caller gives reads back as given.
class PxXmlNode {
public:
    PxXmlNode() = default;

    explicit operator bool() const { return node_ != nullptr; }
    bool IsNull() const { return node_ == nullptr; }
    friend bool operator==(const PxXmlNode&, const PxXmlNode&) = default;

    // The element's name, and its own text (empty when it has none).
    std::string Name() const;
    std::string Value() const;
    // true and the attribute's text when the element has that attribute.
    bool GetAttribute(std::string_view name, std::string& out) const;

    // Navigation over child elements (text and other nodes are skipped).
    PxXmlNode FirstChild() const;
    PxXmlNode FirstChild(std::string_view name) const;
    PxXmlNode NextSibling() const;
    PxXmlNode NextSibling(std::string_view name) const;
    // The first child element of that name, created (appended) when there is none.
    PxXmlNode GetChild(std::string_view name) const;

    // A new child element after the existing ones; null for an empty name.
    PxXmlNode NewChild(std::string_view name) const;
    // Appends a deep copy of `source` (from any tree) as the last child; returns the copy.
    PxXmlNode InsertCopyOfTree(const PxXmlNode& source) const;
    // Removes everything below the element: child elements, values and text.
    void RemoveChildren() const;

    // SetValue replaces the first value of that name (or adds one); AddValue always adds one.
    // Both return false for a null node or an empty name.
    bool SetValue(std::string_view name, std::string_view text) const;
    bool SetValue(std::string_view name, const char* text) const { return SetValue(name, std::string_view(text ? text : "")); }
    bool SetValue(std::string_view name, bool value) const { return SetValue(name, std::string_view(value ? "1" : "0")); }
    template <PxXmlInteger T>
    bool SetValue(std::string_view name, T value) const { return SetValue(name, std::string_view(IntegerText(value))); }

    // Without these, a floating-point number or a wide text would silently become a boolean.
    template <std::floating_point T>
    bool SetValue(std::string_view, T) const = delete;
    bool SetValue(std::string_view, const wchar_t*) const = delete;

    bool AddValue(std::string_view name, std::string_view text) const;
    bool AddValue(std::string_view name, const char* text) const { return AddValue(name, std::string_view(text ? text : "")); }
    bool AddValue(std::string_view name, bool value) const { return AddValue(name, std::string_view(value ? "1" : "0")); }
    template <PxXmlInteger T>
    bool AddValue(std::string_view name, T value) const { return AddValue(name, std::string_view(IntegerText(value))); }
    template <std::floating_point T>
    bool AddValue(std::string_view, T) const = delete;
    bool AddValue(std::string_view, const wchar_t*) const = delete;

    // The first value of that name: true and the value when there is one; false with `out`
    // untouched when there is none or, for numbers, when the text is not a decimal integer
    // (blanks around it allowed). A number too large for the target wraps as a C conversion
    // does; a boolean is true for any nonzero number and for "true".
    bool GetValue(std::string_view name, std::string& out) const;
    template <PxXmlInteger T>
    bool GetValue(std::string_view name, T& out) const
    {
        std::string text;
        unsigned long long bits = 0;
        if (!GetValue(name, text) || !ParseInteger(text, bits))
            return false;
        out = static_cast<T>(bits);
        return true;
    }
    bool GetValue(std::string_view name, bool& out) const;

    // Appends every value of that name in document order; returns their number.
    int GetMultiValue(std::string_view name, std::vector<std::string>& out) const;

    // Decimal text with an optional sign to its two's-complement bits; false when malformed
    // or beyond 64 bits.
    static bool ParseInteger(std::string_view text, unsigned long long& bits);

private:
    friend class PxXmlTree;
    explicit PxXmlNode(pugi::xml_node_struct* node) : node_(node) {}

    template <PxXmlInteger T>
    static std::string IntegerText(T value)
    {
        if constexpr (std::signed_integral<T>)
            return std::to_string(static_cast<long long>(value));
        else
            return std::to_string(static_cast<unsigned long long>(value));
    }

    pugi::xml_node_struct* node_ = nullptr;
};
