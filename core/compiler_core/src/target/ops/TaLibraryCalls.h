#pragma once
#include <cstdint>

class CgCvm;

// The choice of the runtime-library routine that does an operation the SAM8 has no
// instructions for: float arithmetic, comparisons and conversions, multiplication, division and
// remainder, and block moves between memories (TaSupport::GetMoveLongClass, declared with
// TaSupport, classifies those by the memories of both pointers).

// The routine's id (TaIntrinsic) for the node, or 0xFFFF after an internal error. Division and
// remainder of a type share one routine, which computes both.
std::int32_t get_libcall_type_P03(const CgCvm& node);

// The class of a pointer by its type code: 1 tiny, 2 __near, 4 __code, 8 paged tiny, 16
// __generic, 32 a numbered page (only with `numberedPages`; else such a pointer is paged
// tiny). An unknown code is an internal error and answers 0.
std::int32_t classify_ptr(const CgCvm* node, bool numberedPages);
