#include "core/compiler_core/src/output/OgAsmLineRecord.h"

void OgAsmLineRecord::Append(std::uint32_t byteCount, std::vector<std::uint8_t> bytes, std::string text) {
    if (byteCount == 0 && text.empty() && bytes.empty()) return;
    if (!text.empty() && text[0] == '\x02') text.erase(0, 1);
    items_.push_back({byteCount, std::move(bytes), std::move(text)});
}
