#pragma once
#include <string>

// One item of the source browser's database, as the engine hands it to the IDE. The browse
// library implements it; the engine exports it (the library is linked into the engine).
class __attribute__((visibility("default"))) PmBrowseItem {
public:
    PmBrowseItem() = default;
    PmBrowseItem(const PmBrowseItem&) {}
    PmBrowseItem& operator=(const PmBrowseItem&) { return *this; }
    virtual ~PmBrowseItem() = default;

    std::string File() const { return FileText(); }
    std::string BaseName() const { return BaseNameText(); }
    std::string FullName() const { return FullNameText(); }
    std::string TypeName() const { return TypeNameText(); }
    int Line() const { return LineNumber(); }
    int Column() const { return ColumnNumber(); }

protected:
    virtual std::string BaseNameText() const = 0;
    virtual std::string FullNameText() const = 0;
    virtual std::string FileText() const = 0;
    virtual std::string TypeNameText() const = 0;
    virtual int LineNumber() const = 0;
    virtual int ColumnNumber() const = 0;
};
