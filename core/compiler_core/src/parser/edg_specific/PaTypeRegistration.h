#pragma once
#include "core/compiler_core/src/parser/edg_specific/PaInit.h"

namespace quillc {

// Registers the front end's basic types with the type model once the front end has built them
// (the set-up's second phase): the special integers, the integers with their signed and unsigned
// counterparts, plain char, the floats with the type mapping, the index type of every data
// memory, the shift-count type, the target type attributes' bits, the default data memory, the
// target control and the single-field rule.
void PaRegisterFrontEndTypes(const PaInit::Impl& setup);

}  // namespace quillc
