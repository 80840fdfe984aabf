#pragma once
#include <string>

#include "ToolUtil/general/DiSourceRange.h"

namespace fe {
struct Entity;
struct PragmaRecord;
struct TypeRecord;
}  // namespace fe

namespace quillc {

// Walks the pragmas of the source that the front end attached to one entity (the optimize and
// inline pragmas of a function, for instance). A value object: copies walk independently.
class PaPragmaIterator {
public:
    // Positioned on the first pragma of `entity`; `parentClass` selects the pragmas of a class
    // template instance and is null in C.
    explicit PaPragmaIterator(const fe::Entity& entity, const fe::TypeRecord* parentClass = nullptr);

    // No current pragma.
    bool Done() const { return current_ == nullptr; }
    void Next();
    // The name of the current pragma's kind, its text and its place; internal errors when Done.
    std::string Type() const;
    std::string Content() const;
    DiSourceRange SourceRange() const;

private:
    const fe::Entity* entity_;
    const fe::TypeRecord* parentClass_;
    const fe::PragmaRecord* current_;
};

}  // namespace quillc
