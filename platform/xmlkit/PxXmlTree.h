#pragma once
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "platform/xmlkit/PxXmlNode.h"

namespace pugi {
class xml_document;
}

// An XML document in memory: the desktop layouts, workspace and project files, tool-chain
// descriptions and every other XML file of the system. Loading refuses malformed text (the
// tree is then empty, and ErrorText says what was wrong and where); saving writes the same
// bytes for the same tree (UTF-8, two-blank indentation, "\n" line ends; a tree nested deeper
// than 64 levels goes without indentation, so the output stays linear) and replaces the file
// atomically, so a failed or interrupted save never leaves a half-written file. Paths may be in
// the stored form (backslashes); wide paths are taken as Unicode.
class PxXmlTree {
public:
    PxXmlTree();
    // A tree with a root element of that name.
    explicit PxXmlTree(std::string_view rootName);
    explicit PxXmlTree(std::wstring_view rootName);
    PxXmlTree(const PxXmlTree& other);
    PxXmlTree& operator=(const PxXmlTree& other);
    PxXmlTree(PxXmlTree&&) noexcept;
    PxXmlTree& operator=(PxXmlTree&&) noexcept;
    ~PxXmlTree();

    // Reads and parses a file; false (and an empty tree) when it is missing, unreadable or not
    // well-formed.
    bool Load(std::string_view path);
    bool Load(std::wstring_view path);
    bool Load(const char* path) { return Load(std::string_view(path ? path : "")); }
    bool Load(const wchar_t* path) { return Load(std::wstring_view(path ? path : L"")); }
    // Parses XML text; the same rules as Load.
    bool Parse(std::string_view text);

    // Empties the tree and gives it a root element of that name.
    PxXmlNode CreateRoot(std::string_view name);
    // The root element; null for an empty tree.
    PxXmlNode Root() const;
    PxXmlNode RootElement() const { return Root(); }

    // Writes the document to a file; false (the old file untouched) when it cannot be written.
    bool SaveAs(std::string_view path) const;
    bool SaveAs(std::wstring_view path) const;
    bool SaveAs(const char* path) const { return SaveAs(std::string_view(path ? path : "")); }
    bool SaveAs(const wchar_t* path) const { return SaveAs(std::wstring_view(path ? path : L"")); }
    // Writes the document to a stream; false when the stream failed.
    bool WriteTo(std::ostream& out) const;
    // The bytes that SaveAs and WriteTo write.
    std::string Text() const;

    // What the last failed Load, Parse or SaveAs found wrong; empty after a success.
    const std::string& ErrorText() const { return error_; }

private:
    bool ParseBuffer(std::string_view text, const std::string& origin);

    std::unique_ptr<pugi::xml_document> document_;
    mutable std::string error_;
};
