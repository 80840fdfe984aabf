#pragma once
#include <string>
#include <vector>

#include "tools/joinex/JxModule.h"

namespace packo {

// One input file of a library: its name (for messages) and its bytes.
struct InputFile {
    std::string name;
    joinex::Bytes bytes;
};

// The library of the modules of the input files, in their order: every module begun as a
// library module (so the linker takes it only on demand) with its check value made anew, the
// last one followed by the file-end byte. Each input is read and checked in full first; a
// damaged module throws TvFormatError, named by `failedInput`.
joinex::Bytes BuildLibrary(const std::vector<InputFile>& inputs, std::string* failedInput = nullptr);

}  // namespace packo
