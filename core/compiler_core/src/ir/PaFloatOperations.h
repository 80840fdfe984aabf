#pragma once
#include <cstdint>

#include "core/compiler_core/src/parser/frontend/FeContract.h"
#include "ToolUtil/ssvalue/SsValue.h"

// The floating-point arithmetic the C front end folds its floating constants with: every
// constant is a value of the target's own floating type, so the front end never computes with
// the host's floating point. `error` is 1 when a result's status holds more than Inexact,
// `inexact` 1 when Inexact is set.

// The target's floating type of a front-end floating kind, given by the set-up.
void PaSetFloatKindType(int kind, const SsAbstractType* type);
const SsAbstractType* PaFloatKindType(fe::FloatKind kind);

// Between the front end's storage and target values; the IL translation reads constants so.
SsValue& PaFloatToSsValue(SsValue& value, const fe::InternalFloat& internal);
void PaFloatFromSsValue(const SsValue& value, fe::InternalFloat& internal);
// The value of a floating constant record as a value of `type`: the record's own target value,
// converted when its floating type differs. False when the front end kept no value.
bool PaFloatConstantValue(const fe::Constant& constant, const SsAbstractType* type, SsValue& value);

void PaFloatFromText(fe::FloatKind kind, const char* text, fe::InternalFloat& out, int& error, int& inexact);
void PaFloatFromSigned(fe::FloatKind kind, std::uint32_t low, std::uint32_t high, fe::InternalFloat& out, int& error);
void PaFloatFromUnsigned(fe::FloatKind kind, std::uint32_t low, std::uint32_t high, fe::InternalFloat& out,
                         int& error);
void PaFloatToSigned(fe::FloatKind kind, const fe::InternalFloat& a, std::uint32_t& low, std::uint32_t& high,
                     int& error, int& inexact);
void PaFloatToUnsigned(fe::FloatKind kind, const fe::InternalFloat& a, std::uint32_t& low, std::uint32_t& high,
                       int& error, int& inexact);
void PaFloatConvert(const fe::InternalFloat& in, fe::FloatKind from, fe::InternalFloat& out, fe::FloatKind to,
                    int& error, int& inexact);
void PaFloatAdd(fe::FloatKind kind, const fe::InternalFloat& a, const fe::InternalFloat& b, fe::InternalFloat& out,
                int& error, int& inexact);
void PaFloatSubtract(fe::FloatKind kind, const fe::InternalFloat& a, const fe::InternalFloat& b,
                     fe::InternalFloat& out, int& error, int& inexact);
void PaFloatMultiply(fe::FloatKind kind, const fe::InternalFloat& a, const fe::InternalFloat& b,
                     fe::InternalFloat& out, int& error, int& inexact);
void PaFloatDivide(fe::FloatKind kind, const fe::InternalFloat& a, const fe::InternalFloat& b,
                   fe::InternalFloat& out, int& error, int& inexact);
void PaFloatNegate(fe::FloatKind kind, const fe::InternalFloat& a, fe::InternalFloat& out, int& error);
bool PaFloatIsZero(fe::FloatKind kind, const fe::InternalFloat& a);
int PaFloatCompare(fe::FloatKind kind, const fe::InternalFloat& a, const fe::InternalFloat& b, int& unordered);
std::uint32_t PaFloatHash(const fe::InternalFloat& a);
// The decimal text of a value in one buffer that each call overwrites.
const char* PaFloatToText(fe::FloatKind kind, const fe::InternalFloat& a);

// The table of these operations for the front end's hooks.
fe::FloatOperations PaFloatOperationTable();
