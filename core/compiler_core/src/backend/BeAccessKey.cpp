/*
 * Interns descriptions of memory accesses in one process-wide set and answers questions about them
 * through keys that hold a pointer to the set's entry. The constructors and the two factory
 * functions all pass through Intern, so equal descriptions end at one address and keys can be
 * compared by pointer. The label queries then turn a key into a symbol-table label or a printable
 * name.
 */
#include "core/compiler_core/src/backend/BeAccessKey.h"

#include <cstdint>
#include <set>

#include "core/compiler_core/src/backend/BeSegmentPartLabel.h"
#include "ToolUtil/check/GeAssert.h"

namespace {

// The built-in < on pointers to unrelated objects gives no dependable order, so addresses are
// compared as integers. The order may differ between runs; only equality matters to the keys.
std::uintptr_t Bits(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Interning order: static flags first; the location serial only between non-static
// descriptions; then every identifying field as an unsigned number.
struct DescriptionLess {
    bool operator()(const BeAccessKey::Description& a, const BeAccessKey::Description& b) const {
        const bool aStatic = a.staticFlag != 0, bStatic = b.staticFlag != 0;
        // Non-static descriptions sort before static ones. The flags count as zero or non-zero, so
        // static flags 1 and 2 are the same here.
        if (aStatic != bStatic)
            return !aStatic;
        // Both sides have the same kind by now, so testing one is enough. Two static descriptions
        // that differ only in serials 3 and 7 compare as equal and share an entry, which keeps the
        // serial of whichever came first.
        if (!aStatic && a.locationSerial != b.locationSerial)
            return a.locationSerial < b.locationSerial;
        if (a.baseObject != b.baseObject)
            return Bits(a.baseObject) < Bits(b.baseObject);
        if (a.symbol != b.symbol)
            return Bits(a.symbol) < Bits(b.symbol);
        if (a.label != b.label)
            return Bits(a.label) < Bits(b.label);
        if (a.offset != b.offset)
            return a.offset < b.offset;
        if (a.accessFlag != b.accessFlag)
            return a.accessFlag < b.accessFlag;
        // Constants are told apart by address, not by text: equal strings at two addresses give
        // two keys.
        return Bits(a.constant) < Bits(b.constant);
    }
};

// Canonical descriptions live until process exit; the set's nodes never move.
std::set<BeAccessKey::Description, DescriptionLess>& Descriptions() {
    static std::set<BeAccessKey::Description, DescriptionLess> descriptions;
    return descriptions;
}

}  // namespace

const BeAccessKey::Description* BeAccessKey::Intern(const void* baseObject, const void* symbol,
                                                    std::uint32_t offset, std::uint8_t accessFlag,
                                                    std::uint8_t staticFlag, std::uint32_t locationSerial,
                                                    BeSegmentPartLabel* label, const char* constant) {
    Description d{baseObject, symbol, label, offset, accessFlag, staticFlag, locationSerial, constant};
    // When an equal entry exists, insert leaves it in place and returns its position, so the
    // caller gets the earlier pointer.
    return &*Descriptions().insert(d).first;
}

// Default keys share one entry and so compare equal to each other.
BeAccessKey::BeAccessKey() : description_(Intern(nullptr, nullptr, 0, 1, 0, 0, nullptr, nullptr)) {}

BeAccessKey::BeAccessKey(const void* baseObject, const void* symbol, std::uint32_t offset,
                         std::uint8_t accessFlag, std::uint8_t staticFlag, std::uint32_t locationSerial)
    : description_(Intern(baseObject, symbol, offset, accessFlag, staticFlag, locationSerial, nullptr, nullptr)) {}

BeAccessKey BeAccessKey::ForLabel(BeSegmentPartLabel* label, std::uint8_t accessFlag, std::uint8_t staticFlag,
                                  std::uint32_t locationSerial) {
    return BeAccessKey(Intern(nullptr, nullptr, 0, accessFlag, staticFlag, locationSerial, label, nullptr));
}

BeAccessKey BeAccessKey::ForConstant(const char* constant, const void* symbol, std::uint8_t accessFlag,
                                     std::uint8_t staticFlag, std::uint32_t locationSerial) {
    return BeAccessKey(Intern(nullptr, symbol, 0, accessFlag, staticFlag, locationSerial, nullptr, constant));
}

bool BeAccessKey::IsUnknown() const {
    return description_->baseObject == nullptr && description_->symbol == nullptr &&
           description_->label == nullptr && description_->constant == nullptr;
}

// The base object decides first, then the constant, then the label given to ForLabel. A static key
// with just a symbol ends with a null label.
BeSegmentPartLabel* BeAccessKey::Label(BeLabelTable& table) const {
    GeAssert(IsStatic(), "It must be static to get a label");
    if (!IsStatic())
        return nullptr;
    if (description_->baseObject != nullptr)
        return table.LabelOf(description_->baseObject);
    if (description_->constant != nullptr)
        return table.LabelOfConstant(description_->constant);
    // A label made without a name gets one before it is handed out.
    if (description_->label != nullptr)
        description_->label->EnsureName();
    return description_->label;
}

// Unlike Label, this gives no name to a label that has none but prints a placeholder, so printing
// does not change a ForLabel key's label. A base object goes through Label and therefore needs a
// static key.
std::string BeAccessKey::LabelName(BeLabelTable& table) const {
    if (description_->baseObject != nullptr) {
        const BeSegmentPartLabel* label = Label(table);
        return label != nullptr ? label->Name() : std::string();
    }
    if (const BeSegmentPartLabel* label = description_->label) {
        if (label->HasName() || label->HasNumber() || label->HasLabelObject())
            return label->Name();
        return "???DummyLabelName???";
    }
    if (description_->constant != nullptr)
        return description_->constant;
    GeAssert(false, "Unknown location type.");
    return std::string();
}
