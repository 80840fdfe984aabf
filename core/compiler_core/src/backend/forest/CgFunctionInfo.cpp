/*
 * Builds the description of one function that code generation works from: its argument records in
 * passing order, the layout the calling convention makes over them, and the location table. The
 * constructor settles the records first, because both the layout and the table are made for their
 * final number. Frame layouts are then created on demand from that table and layout, and folded
 * parameters are handed out one at a time through a cursor the caller keeps.
 */
#include "core/compiler_core/src/backend/forest/CgFunctionInfo.h"

#include "core/compiler_core/src/backend/forest/BeCallingConvention.h"
#include "core/compiler_core/src/backend/forest/BeTypeServices.h"
#include "core/compiler_core/src/backend/forest/CgFrameLayout.h"

CgFunctionInfo::CgFunctionInfo(const quillc::PaFunctionSymbol* function, GeRcPtr<BeRegisterSet> registers,
                               BeCallingConvention& convention, const Flags& flags,
                               const std::vector<const quillc::PaType*>& passed)
    : types_(convention.Types()), function_(function),
      type_(function != nullptr ? types_.FunctionTypeOf(function) : nullptr),
      registers_(std::move(registers)), flags_(flags) {
    const quillc::PaType* hiddenType = nullptr;
    bool hiddenLast = false;
    if (type_ != nullptr) {
        hiddenType = convention.HiddenResultTypeOf(type_, types_.ReturnType(type_));
        if (hiddenType != nullptr) hiddenLast = convention.HiddenResultLast(type_);
    }
    // Position of the hidden result among the records, or -1 without one: 0 when it leads, and 2
    // when it follows two declared parameters.
    int hiddenIndex = -1;
    if (hiddenType != nullptr && !hiddenLast) {
        hiddenIndex = 0;
        arguments_.push_back(std::make_unique<CgFunctionArgument>(hiddenType));
    }
    const bool prototyped = type_ != nullptr && types_.IsPrototyped(type_);
    // The types in `passed` count only without a prototype. If that list is empty, the type's own
    // parameters are taken, and without a type there are none.
    if (prototyped || passed.empty()) {
        const std::size_t parameters = type_ != nullptr ? types_.ParameterCount(type_) : 0;
        for (std::size_t i = 0; i < parameters; ++i)
            arguments_.push_back(std::make_unique<CgFunctionArgument>(types_.ParameterType(type_, i)));
    } else {
        for (const quillc::PaType* parameter : passed) arguments_.push_back(std::make_unique<CgFunctionArgument>(parameter));
    }
    if (hiddenType != nullptr && hiddenLast) {
        hiddenIndex = static_cast<int>(arguments_.size());
        arguments_.push_back(std::make_unique<CgFunctionArgument>(hiddenType));
    }
    std::vector<CgFunctionArgument*> records;
    for (const auto& argument : arguments_) records.push_back(argument.get());
    layout_ = convention.CreateLayout(type_, records, hiddenType != nullptr, hiddenIndex);
    table_ = std::make_unique<CgLocationTable>(types_, static_cast<int>(arguments_.size()), flags.splitVariables,
                                               flags.keepVariableLocations);
}

CgFunctionInfo::~CgFunctionInfo() = default;

CgFunctionArgument* CgFunctionInfo::ArgumentRecord(int index) const {
    if (index < 0 || index >= static_cast<int>(arguments_.size())) return nullptr;
    return arguments_[static_cast<std::size_t>(index)].get();
}

std::unique_ptr<CgFrameLayout> CgFunctionInfo::CreateFrameLayout(int frameKind) {
    return std::make_unique<CgFrameLayout>(*table_, *layout_, frameKind, flags_.foldRegisterMoves, 1,
                                           flags_.frameFlag);
}

// Leaves the cursor one past the hit, so repeated calls yield each folded parameter once. With
// folds at 1 and 3 of four arguments, `next` becomes 2, then 4, and the third call returns false.
bool CgFunctionInfo::NextFoldedParameter(CgFoldCursor& cursor) const {
    if (!flags_.foldRegisterMoves) return false;
    for (int index = cursor.next; index < static_cast<int>(arguments_.size()); ++index) {
        if (CgVariableLocation* destination = table_->FoldDestination(index)) {
            cursor.next = index + 1;
            cursor.location = table_->ParameterLocationAt(index);
            cursor.destination = destination;
            return true;
        }
    }
    cursor.next = static_cast<int>(arguments_.size());
    return false;
}
