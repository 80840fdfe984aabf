#pragma once
#include <memory>

#include "debugger/kernel/tavro/PaFieldIterTavro.h"

namespace dbginfo {

// Walks the base classes of a Tavro structure: the member entries that answer AsBase.
class PaBaseIterTavro : public PaTypeExpanded::BaseImpl {
public:
    explicit PaBaseIterTavro(std::unique_ptr<PaFieldIterTavro> fields);

    BaseImpl* Clone() const override;
    void Next() override;
    const PaStructType* Current() const override { return current_; }
    bool AtEnd() const override { return fields_->AtEnd(); }
    bool Equals(const BaseImpl& other) const override;

private:
    void Position();

    std::unique_ptr<PaFieldIterTavro> fields_;
    const PaStructType* current_ = nullptr;
};

}  // namespace dbginfo
