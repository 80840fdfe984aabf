#pragma once
#include <string>
#include <vector>

// One item of the source browser's database, as the engine hands it to the IDE. The browse
// library implements it; the engine exports it (the library is linked into the engine).
class __attribute__((visibility("default"))) PmBrowseItem {
public:
    PmBrowseItem() = default;
    PmBrowseItem(const PmBrowseItem&) {}
    PmBrowseItem& operator=(const PmBrowseItem&) { return *this; }
    virtual ~PmBrowseItem() = default;

    // The entity kind (the browse library's kind numbers, 0 to 13).
    virtual int Kind() const = 0;
    // The member entities (of a field or variable: its type's), appended; their number.
    virtual int Members(std::vector<PmBrowseItem*>* items) const = 0;
    // The base classes, appended; their number.
    virtual int Bases(std::vector<PmBrowseItem*>* items) const = 0;
    // The entity that declares this one (its scope), or null. The entities' own Parent names
    // their scope by its concrete class; this is the interface's form of the same link.
    virtual PmBrowseItem* Owner() const = 0;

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
