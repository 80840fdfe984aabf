#pragma once
#include <memory>
#include <vector>

#include "ToolUtil/general/DiFile.h"
#include "ToolUtil/general/GeRcPtr.h"
#include "ToolUtil/tavro/OgSourceLineSequence.h"

class record_reader;

// Reads a source-line sequence record of a Tavro module: its directory and file tables and the
// rows that enter, leave and redirect files, replayed into a new source line sequence.
class OgTavroSourceLineSequenceA {
public:
    // With a file table the files read are appended to it.
    static std::unique_ptr<OgSourceLineSequence> Read(record_reader& payload,
                                                      std::vector<GeRcPtr<DiFile>>* files = nullptr);
    static std::unique_ptr<OgSourceLineSequence> ReadBytes(const std::vector<std::uint8_t>& bytes,
                                                           std::vector<GeRcPtr<DiFile>>* files = nullptr);
};
