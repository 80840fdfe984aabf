/*
 * Builds a module's T_BEG bytes once from its parsed header and answers queries by record name
 * with a copy of the stored bytes. A query first works out the length the record announces and
 * copies only when that length fits both the stored bytes and the caller's buffer.
 */
#include "debugger/kernel/tavroinfo/TavroModule.h"

#include <algorithm>
#include <cstring>

TavroModule::TavroModule(const Header& header, std::uint32_t number)
    : Module(header.name, header.name, number),
      beginFlag_(header.beginTag == 1 ? 1 : 0),
      year_(static_cast<std::uint16_t>(header.year + 1900)) {
    std::copy(std::begin(header.b), std::end(header.b), b_);
    beg_.assign(reinterpret_cast<const char*>(header.b), 5);
    beg_.push_back(static_cast<char>(header.year));
    beg_.push_back(static_cast<char>(header.name.size()));
    beg_ += header.name;
}

int TavroModule::Query(const std::string& query, char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    const std::string* record = nullptr;
    std::size_t count = 0;
    if (query == "T_DEBUG") {
        record = &debug_;
        count = record->empty() ? 0 : 1;
    } else if (query == "T_BEG_LIB" || query == "T_BEG_PGM") {
        record = &beg_;
        // Seven fixed bytes and then the name: a 4-character name gives 7 + 4 = 11 bytes, with no
        // terminating null.
        count = record->size() > 6 ? 7 + static_cast<std::uint8_t>((*record)[6]) : 0;
    } else if (query == "T_AUX") {
        record = &aux_;
        count = record->size() == 2 ? 2 : 0;
    } else if (query == "T_AUX_1") {
        record = &aux1_;
        // The third byte counts the bytes after it, so a value of 4 makes 3 + 4 = 7.
        count = record->size() >= 3 ? 3 + static_cast<std::uint8_t>((*record)[2]) : 0;
    } else if (query == "T_ABS_VAR") {
        record = &absVar_;
        count = record->size() == 4 ? 4 : 0;
    }
    // The size a record announces is checked against the bytes it holds as well as the buffer.
    if (!record || count == 0 || count > record->size() || count > static_cast<std::size_t>(size)) return 0;
    std::memcpy(buffer, record->data(), count);
    return static_cast<int>(count);
}
