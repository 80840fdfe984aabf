/*
 * Tallies an initializer from the calls that describe it piece by piece: one running sum takes the
 * bytes, the other takes what is not zero. Scalars and addresses all pass through one counting
 * routine, while strings are scanned directly. Both sums only grow, so one object serves one
 * initializer.
 */
#include "core/compiler_core/src/backend/BeInitializerAnalyzer.h"

#include "ToolUtil/ssvalue/SsValue.h"
#include "core/compiler_core/src/ir/PaType.h"

void BeInitializerAnalyzer::CountValue(const quillc::PaType& type, const SsValue& value,
                                       const quillc::PaSymbol* symbol) {
    const quillc::PaDataType* data = type.AsDataType();
    const std::uint64_t size = data != nullptr ? data->Size() : 0;
    total_ += size;
    SsWord words[2] = {0, 0};
    value.ToValue(&words[0], 0);
    // The second word is fetched only for types wider than four bytes; otherwise it stays 0.
    if (size > 4)
        value.ToValue(&words[1], 1);
    // Only the first eight bytes are examined, lowest first, though the total took the full size.
    // A four-byte 0x00010002 adds 2 to the count, or 4 with a symbol.
    for (std::uint64_t i = 0; i < size && i < 8; ++i) {
        const auto byte = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
        if (byte != 0 || symbol != nullptr)
            ++count_;
    }
}

void BeInitializerAnalyzer::String(std::uint64_t length, const char* characters, std::uint16_t) {
    total_ += length;
    for (std::uint64_t i = 0; i < length; ++i)
        if (characters[i] != '\0')
            ++count_;
}

void BeInitializerAnalyzer::WideString(std::uint64_t length, const char* characters, std::uint16_t bytesPerCharacter,
                                       std::uint16_t wideSize) {
    // bytesPerCharacter bytes per wide character in the front end's text; each unit is the
    // wide size.
    total_ += length * wideSize;
    // A width of 0 is taken as one stored byte per character.
    const std::uint64_t stored = bytesPerCharacter == 0 ? 1 : bytesPerCharacter;
    for (std::uint64_t i = 0; i < length * stored; ++i)
        if (characters[i] != '\0')
            ++count_;
}
