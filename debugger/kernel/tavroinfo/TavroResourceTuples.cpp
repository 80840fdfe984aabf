#include "debugger/kernel/tavroinfo/TavroResourceTuples.h"

#include <stdexcept>

OgRegisterListPtr TavroResourceTuples::Lookup(std::uint32_t index) {
    if (index >= bodies_.size()) return {};
    auto found = decoded_.find(index);
    if (found == decoded_.end()) {
        const std::vector<std::uint8_t>& body = bodies_[index];
        try {
            found = decoded_.emplace(index, reader_.Read(body.data(), body.data() + body.size())).first;
        } catch (const std::runtime_error&) {
            // The reader has reported the faulty body; the variable falls back to a single register.
            return {};
        }
    }
    return reader_.Lookup(found->second);
}
