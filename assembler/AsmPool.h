#pragma once
#include <cstddef>
#include <memory>
#include <vector>

namespace quilla {

// Owns the records of one kind that the engine makes by the ten thousand (statements,
// expressions) and keeps for the whole run, at stable addresses. They are made in blocks of
// about 64 KB: one allocation per record costs more than assembling the line did.
template <typename T>
class AsmPool {
public:
    T& Make() {
        if (used_ == kBlock) {
            blocks_.push_back(std::make_unique<T[]>(kBlock));
            used_ = 0;
        }
        ++size_;
        return blocks_.back()[used_++];
    }
    size_t size() const { return size_; }

private:
    static constexpr size_t kBlock = sizeof(T) >= 65536 ? 1 : 65536 / sizeof(T);
    std::vector<std::unique_ptr<T[]>> blocks_;
    size_t used_ = kBlock;
    size_t size_ = 0;
};

}  // namespace quilla
