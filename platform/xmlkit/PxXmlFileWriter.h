#pragma once
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/xmlkit/PxXmlNode.h"
#include "platform/xmlkit/PxXmlTree.h"

// Builds a new XML document under a root element of a given name and writes it to a file.
class PxXmlFileWriter {
public:
    explicit PxXmlFileWriter(std::string_view rootName) : tree_(rootName) {}
    explicit PxXmlFileWriter(std::wstring_view rootName) : tree_(rootName) {}
    explicit PxXmlFileWriter(const char* rootName) : tree_(std::string_view(rootName ? rootName : "")) {}
    explicit PxXmlFileWriter(const wchar_t* rootName) : tree_(std::wstring_view(rootName ? rootName : L"")) {}

    PxXmlNode Root() const { return tree_.Root(); }

    // true when the document was written (atomically: the old file stays on failure).
    bool SaveAs(std::string_view path) const { return tree_.SaveAs(path); }
    bool SaveAs(std::wstring_view path) const { return tree_.SaveAs(path); }
    bool SaveAs(const char* path) const { return tree_.SaveAs(path); }
    bool SaveAs(const wchar_t* path) const { return tree_.SaveAs(path); }
    bool WriteTo(std::ostream& out) const { return tree_.WriteTo(out); }
    const std::string& ErrorText() const { return tree_.ErrorText(); }

private:
    PxXmlTree tree_;
};
