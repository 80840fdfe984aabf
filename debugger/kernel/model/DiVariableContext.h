#pragma once
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "ToolUtil/general/GeRcObjectShare.h"
#include "ToolUtil/general/GeRcPtr.h"

// An object that a variable context pairs with a number (a variable description of a reader).
// The context only prints it.
class DiVariableObject {
public:
    virtual ~DiVariableObject() = default;
    // True when the object writes its own text form with Print.
    virtual bool PrintsItself() const = 0;
    virtual void Print(std::ostream& stream) const = 0;
    virtual void WriteName(std::ostream& stream) const = 0;
    // Marked " P" in the text form.
    virtual bool SecondFlag() const = 0;
};

class DiVariableContext;

// An index into a variable context: a pair (index >= 0) or a counted object (index < 0).
struct DiVariableRef {
    std::int32_t index = 0;
    GeRcPtr<DiVariableContext> context;

    const DiVariableObject* Object() const;
    std::int32_t Number() const;
    GeRcObjectShare* CountedObject() const;
};

// "name P i3", the object's own text, or "?" and the index as an unsigned number.
std::ostream& operator<<(std::ostream& stream, const DiVariableRef& reference);

// A shared table of (object, number) pairs and of counted objects, into which the variable
// descriptions of a module point by index. Nothing is ever removed, so indices stay valid for
// the life of the table.
class DiVariableContext : public GeRcObjectShare {
public:
    static GeRcPtr<DiVariableContext> Create();
    ~DiVariableContext() override;

    DiVariableRef Extend(const DiVariableObject* object, std::int32_t number);
    DiVariableRef AddObject(const GeRcPtr<GeRcObjectShare>& object);
    // The pair with that object and number; a reference without context when there is none.
    DiVariableRef Find(const DiVariableObject* object, std::int32_t number);
    // Every index from -(object count) to pair count - 1.
    std::vector<DiVariableRef> References();

    std::int32_t PairCount() const { return static_cast<std::int32_t>(pairs_.size()); }
    std::int32_t ObjectCount() const { return static_cast<std::int32_t>(objects_.size()); }

    // Live contexts (bookkeeping of the process).
    static std::int32_t LiveCount();

private:
    friend struct DiVariableRef;
    struct Pair {
        const DiVariableObject* object;
        std::int32_t number;
    };

    DiVariableContext();

    std::vector<Pair> pairs_;
    std::vector<GeRcPtr<GeRcObjectShare>> objects_;
    std::vector<std::int32_t> lookupOrder_;
};
