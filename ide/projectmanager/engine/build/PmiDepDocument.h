#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "ide/projectmanager/engine/PmExport.h"

// The dependency file as a read-only element tree over its text, made in one pass: every
// make of a large project reads it, and the general XML reader spends more on building its
// tree than the make spends on anything else. Names and texts are views into the file's text
// (a text with character references is decoded once into storage of its own).
//
// It takes the XML that the engine writes and what a careful hand makes of it: elements, texts
// with the predefined entities, comments and processing instructions, in UTF-8. Anything else
// -- attributes, a document type, a CDATA section, another entity or encoding, an escaped
// element name, text that is not well-formed -- makes Parse answer false, and the caller reads
// the file with the general XML reader, which either takes it or refuses it with its message.
// Element texts follow the general reader's rule: the first text of the element that is not
// all white space, or the white space that is its only content.
class PLANENGINE_API PmiDepDocument {
public:
    class Node {
    public:
        Node() = default;
        explicit operator bool() const { return document_ != nullptr && index_ >= 0; }
        std::string_view Name() const;
        Node FirstChild() const;
        Node FirstChild(std::string_view name) const;
        Node NextSibling() const;
        Node NextSibling(std::string_view name) const;
        // The text of the first child element of that name: false when there is none.
        bool GetValue(std::string_view name, std::string& out) const;
        int GetMultiValue(std::string_view name, std::vector<std::string>& out) const;
        // A decimal value as the general reader takes one: blanks around it, an optional sign,
        // at most 64 bits, kept as a C conversion keeps it.
        bool GetValue(std::string_view name, unsigned& out) const;

    private:
        friend class PmiDepDocument;
        Node(const PmiDepDocument* document, int32_t index) : document_(document), index_(index) {}
        const PmiDepDocument* document_ = nullptr;
        int32_t index_ = -1;
    };

    // False when the text is not something this reader takes (see above); the text must
    // outlive the document.
    bool Parse(std::string_view text);
    Node Root() const { return Node(this, elements_.empty() ? -1 : 0); }

private:
    // 24 bytes an element: a project of a thousand files has some twenty thousand of them.
    struct Element {
        uint32_t name = 0;          // offset in the text
        uint32_t text = 0;          // offset in the text, or index of a decoded text
        uint32_t textLength = 0;
        int32_t firstChild = -1;
        int32_t nextSibling = -1;
        uint16_t nameLength = 0;
        uint8_t flags = 0;
    };
    static constexpr uint8_t kHasText = 1;      // the element's text is known
    static constexpr uint8_t kDecoded = 2;      // ... and lies in decoded_
    static constexpr uint8_t kHasContent = 4;   // a child or a text was kept
    std::string_view NameOf(const Element& element) const { return text_.substr(element.name, element.nameLength); }
    std::string_view TextOf(const Element& element) const;
    bool AddText(std::string_view raw, int32_t element);
    bool Decode(std::string_view raw, Element& element);

    std::string_view text_;
    std::vector<Element> elements_;
    std::deque<std::string> decoded_;
};
