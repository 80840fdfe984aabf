#pragma once
#include <string>

// A label of a segment part as the module's symbol table hands it out: it may already carry a
// name, a number or a label object, and it can be asked to make sure it has a name.
class BeSegmentPartLabel {
public:
    virtual ~BeSegmentPartLabel() = default;
    virtual bool HasName() const = 0;
    virtual bool HasNumber() const = 0;
    virtual bool HasLabelObject() const = 0;
    virtual std::string Name() const = 0;
    virtual void EnsureName() = 0;
};

// The part of the current module's symbol table that names the memory of access keys.
class BeLabelTable {
public:
    virtual ~BeLabelTable() = default;
    // The label of an object's storage (a function, a static variable).
    virtual BeSegmentPartLabel* LabelOf(const void* baseObject) = 0;
    // The label of a constant's data, by the text that names the data.
    virtual BeSegmentPartLabel* LabelOfConstant(const char* text) = 0;
};
