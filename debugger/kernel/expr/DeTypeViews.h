#pragma once
#include "debugger/kernel/typemodel/PaType.h"

// Typedefs and qualifiers say nothing about what the evaluator may do with a value: it looks
// at the type they stand for.
inline const dbginfo::PaType& DePlain(const dbginfo::PaType& type) {
    const dbginfo::PaType* plain = type.Underlying();
    return plain ? *plain : type;
}
inline const dbginfo::PaDataType* DeDataView(const dbginfo::PaType& type) { return DePlain(type).AsDataType(); }
inline const dbginfo::PaScalarType* DeScalarView(const dbginfo::PaType& type) { return DePlain(type).AsScalarType(); }
inline const dbginfo::PaIntegerType* DeIntegerView(const dbginfo::PaType& type) { return DePlain(type).AsIntegerType(); }
inline const dbginfo::PaPointerType* DePointerView(const dbginfo::PaType& type) { return DePlain(type).AsPointerType(); }
inline const dbginfo::PaArrayType* DeArrayView(const dbginfo::PaType& type) { return DePlain(type).AsArrayType(); }
inline const dbginfo::PaStructureType* DeStructureView(const dbginfo::PaType& type) {
    return DePlain(type).AsStructureType();
}
inline bool DeIsFloating(const dbginfo::PaType& type) { return DePlain(type).AsFloatType() != nullptr; }
