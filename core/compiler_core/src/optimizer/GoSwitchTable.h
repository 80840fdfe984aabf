#pragma once
#include <memory>

#include "ToolUtil/ssvalue/SsValue.h"
#include "core/compiler_core/src/optimizer/GoLink.h"

namespace quillc {
class PaType;
}

class GoSwitchTable;

// One case of a switch: its value and the reference to its label.
class GoCaseLabel : public GoLink {
public:
    GoCaseLabel(GoCvm* switchCvm, GoLabelCvm* label, const SsValue& value) : labelRef_(switchCvm), value_(value) {
        labelRef_.SetTarget(label);
    }
    ~GoCaseLabel() override { labelRef_.Leave(); }
    const SsValue& Value() const { return value_; }
    void SetValue(const SsValue& value) { value_ = value; }
    GoUseDef& LabelRef() { return labelRef_; }
    GoLabelCvm* Label() const { return labelRef_.Target(); }
    GoCaseLabel* NextCase() const { return nextCase_; }

private:
    friend class GoSwitchTable;
    GoUseDef labelRef_;
    SsValue value_;
    GoCaseLabel* nextCase_ = nullptr;
};

// The case table of a switch: the default reference and the cases, kept both in ascending
// value order (the ring) and in insertion order.
class GoSwitchTable : public GoLink {
public:
    GoSwitchTable(GoCvm* switchCvm, GoLabelCvm* defaultLabel, quillc::PaType* caseType);
    ~GoSwitchTable() override;

    GoLabelCvm* DefaultLabel() const { return defaultRef_.Target(); }
    GoUseDef& DefaultRef() { return defaultRef_; }
    quillc::PaType* CaseType() const { return caseType_; }
    // Ascending value order.
    GoCaseLabel* FirstCase() const;
    GoCaseLabel* NextCase(const GoCaseLabel* current) const;
    // Insertion order.
    GoCaseLabel* FirstInserted() const { return firstCase_; }
    int CaseCount() const { return Count(); }
    void AddCase(const SsValue& value, GoLabelCvm* label);
    bool RemoveCasesToDefault();
    void ChangeType(quillc::PaType* type);
    void ConvertCaseValues(quillc::PaType* type);

private:
    void Delete(GoCaseLabel* label, GoCaseLabel* previous);
    // Puts the value ring back in ascending order (equal values in insertion order).
    void SortCases();

    GoUseDef defaultRef_;
    GoCaseLabel* firstCase_ = nullptr;
    GoCaseLabel* lastCase_ = nullptr;
    GoCvm* switchCvm_;
    quillc::PaType* caseType_;
};
