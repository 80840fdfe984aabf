#pragma once
#include <string>
#include <string_view>

#include "platform/xmlkit/PxXmlNode.h"
#include "platform/xmlkit/PxXmlTree.h"

// Reads one XML file and hands out its root element; the document lives as long as the loader.
class PxXmlFileLoader {
public:
    PxXmlFileLoader() = default;

    // true when the file was read and parsed; false when it is missing or not well-formed.
    bool Load(std::string_view path) { return tree_.Load(path); }
    bool Load(std::wstring_view path) { return tree_.Load(path); }
    bool Load(const char* path) { return tree_.Load(path); }
    bool Load(const wchar_t* path) { return tree_.Load(path); }

    // The root element; null when nothing was loaded.
    PxXmlNode RootElement() const { return tree_.Root(); }
    const std::string& ErrorText() const { return tree_.ErrorText(); }

private:
    PxXmlTree tree_;
};
