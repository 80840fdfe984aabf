#pragma once
#include <cstddef>
#include <cstdint>

#include "ToolUtil/tavroformat/TvPut.h"

// The framing of object-format records, shared by every writer of the format (the assembler, the
// compiler's object writer, the linker and the test-side writer of executables) on top of the
// field encodings of TvPut.h: records whose body carries its length in front, and the check
// value that ends a module. What a record holds is each writer's own business.

// The tag, the body's length in four bytes or ULEB128, then the body.
void TvPutRecord32(std::uint8_t tag, const TvBuffer& body, TvBuffer& out);
void TvPutRecordLeb(std::uint8_t tag, const TvBuffer& body, TvBuffer& out);

// Appends the check value of the module that begins at `moduleBegin` of `out` and runs to its
// end (the module-end record written last), and answers it.
std::uint16_t TvPutCheckValue(std::size_t moduleBegin, TvBuffer& out);
