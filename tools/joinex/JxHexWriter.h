#pragma once
#include <optional>
#include <string>
#include <vector>

#include "tools/joinex/JxLinker.h"
#include "tools/joinex/JxOptions.h"

namespace joinex {

// The program memory of an image as the text and binary formats write it: Intel hexadecimal
// (extended with segment or linear address records, or standard), Motorola S-records and a raw
// binary image from the lowest address. Only program memory goes into these files; the entry
// address, where known, ends the file (unless the variant asks otherwise).
std::string WriteHexImage(const std::vector<Chunk>& image, OutputFormat format, const std::string& variant,
                          std::optional<std::uint32_t> entry);

}  // namespace joinex
