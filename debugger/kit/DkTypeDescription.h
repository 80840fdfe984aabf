#pragma once
#include <memory>

#include "debugger/kit/DkKernelFunctions.h"

class DkMacroIterator;
class DkValue;

// A type's display description: the macros a type-display file defines for it, with which the
// variable windows walk a container value element by element. Copies share the kernel's
// description object, freed with the last copy.
class DkTypeDescription {
public:
    DkTypeDescription() = default;
    // Takes the kernel object over (null: an empty description).
    explicit DkTypeDescription(DkTypeDisplayHandle* description);

    // An iterator over the value; a null one when the type defines no iteration macros.
    DkMacroIterator NewIterator(const DkValue& value) const;
    DkTypeDisplayHandle* GetHandle() const { return rep_ ? rep_->description : nullptr; }

private:
    struct Rep {
        DkTypeDisplayHandle* description = nullptr;
        ~Rep();
    };
    std::shared_ptr<Rep> rep_;
};

// One position of an iteration over a container value through the type's macros. Owns its
// kernel iterator: a copy is a kernel copy that moves on its own.
class DkMacroIterator {
public:
    DkMacroIterator() = default;
    // Takes the kernel iterator over.
    explicit DkMacroIterator(DkMacroIteratorHandle* iterator) : iterator_(iterator) {}
    DkMacroIterator(const DkMacroIterator& other);
    DkMacroIterator& operator=(const DkMacroIterator& other);
    ~DkMacroIterator();

    // False when the iteration is over (the type's end test holds) or there is no iterator.
    bool HasElement() const;
    // On to the next element.
    void Next() const;
    // The current element into `out`, a fresh value: the kernel's status.
    std::uint16_t Deref(DkValue& out) const;
    DkMacroIteratorHandle* GetHandle() const { return iterator_; }

private:
    DkMacroIteratorHandle* iterator_ = nullptr;
};
