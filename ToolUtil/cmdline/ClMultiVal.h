#pragma once
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "ToolUtil/cmdline/ClMulti.h"

// A repeatable option that also keeps the value of every match, in command-line order (the
// option itself holds only the last one). T is an option kind with GetValue().
template <class T>
class ClMultiVal : public ClMulti {
public:
    using ValueType = std::decay_t<decltype(std::declval<const T&>().GetValue())>;

    explicit ClMultiVal(T& option, bool required = false) : ClMulti(option, required), option_(&option) {}

    const std::vector<ValueType>& Values() const { return values_; }
    std::unique_ptr<ClParser> Clone() const override { return std::make_unique<ClMultiVal>(*this); }

protected:
    void Accept(const ClArgPair& pair) override {
        ClMulti::Accept(pair);
        values_.push_back(option_->GetValue());
    }

private:
    T* option_;
    std::vector<ValueType> values_;
};
