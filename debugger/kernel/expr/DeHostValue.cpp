/*
 * Supplies the shared kind objects, the throwing defaults of host data and the copying of host
 * values. A class of data overrides the casts and operations it supports; a call to one it leaves
 * out lands in the defaults here and surfaces as an evaluation error. Copying a value clones its
 * data, so the copy and its source can change or die independently.
 */
#include "debugger/kernel/expr/DeHostValue.h"

#include "debugger/kernel/expr/DeHostData.h"
#include "debugger/kernel/expr/DeTexts.h"
#include "debugger/kernel/model/DeSubExprException.h"

std::string DeHostStringType::Name() const { return DeText(kDeStringTypeName); }
std::string DeHostPointerType::Name() const { return DeText(kDePointerTypeName); }
std::string DeHostFunctionType::Name() const { return DeText(kDeFunctionTypeName); }
std::string DeHostFileType::Name() const { return DeText(kDeFileTypeName); }

const DeHostStringType& DeHostStringType::Instance() {
    static const DeHostStringType type;
    return type;
}
const DeHostPointerType& DeHostPointerType::Instance() {
    static const DeHostPointerType type;
    return type;
}
const DeHostFunctionType& DeHostFunctionType::Instance() {
    static const DeHostFunctionType type;
    return type;
}
const DeHostFileType& DeHostFileType::Instance() {
    static const DeHostFileType type;
    return type;
}

// Reached when the data is of another kind, so a caller may cast without testing the kind first.
const DeHostStringData& DeHostData::AsString() const { throw DeSubExprException(15); }
const DeHostPointerData& DeHostData::AsPointer() const { throw DeSubExprException(15); }
const DeHostFunctionData& DeHostData::AsFunction() const { throw DeSubExprException(15); }
const DeHostFileData& DeHostData::AsFile() const { throw DeSubExprException(15); }
bool DeHostData::IsTrue() const { throw DeSubExprException(4); }
std::uint32_t DeHostData::Size() const { throw DeSubExprException(4); }
bool DeHostData::Compare(int, const DeHostData&) const { throw DeSubExprException(4); }

DeHostValue::DeHostValue(const DeHostValue& other)
    : type_(other.type_), data_(other.data_ ? other.data_->Clone() : nullptr) {}

DeHostValue& DeHostValue::operator=(const DeHostValue& other) {
    // Without this test, reset() would destroy the very data that is to be cloned.
    if (this == &other) return *this;
    data_.reset();
    type_ = other.type_;
    if (other.data_) data_ = other.data_->Clone();
    return *this;
}

const DeHostData& DeHostValue::Data() const {
    // A default-constructed or moved-from value has no data and ends here instead of dereferencing
    // null.
    if (!data_) throw DeSubExprException(15);
    return *data_;
}

DeHostValue DeMakeHostString(std::string text) {
    return DeHostValue(DeHostStringType::Instance(), std::make_unique<DeHostStringData>(std::move(text)));
}
