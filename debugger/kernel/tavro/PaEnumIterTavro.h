#pragma once
#include "debugger/kernel/tavro/TvTypeRecord.h"
#include "debugger/kernel/typemodel/PaEnumTypeConstantIterator.h"

class TvTypeCache;

namespace dbginfo {

// Walks the constants of a Tavro enumeration (over nothing when the record is none).
class PaEnumIterTavro : public PaEnumTypeConstantIterator::Impl {
public:
    PaEnumIterTavro(const type_record* enumeration, TvTypeCache* cache) : record_(enumeration), cache_(cache) {}

    Impl* Clone() const override { return new PaEnumIterTavro(*this); }
    bool AtEnd() const override { return !record_ || position_ >= record_->constants.size(); }
    void Next() override { ++position_; }
    void Name(std::string& name) const override;
    void Value(SsValue& value) const override;

private:
    const type_record* record_;
    std::size_t position_ = 0;
    TvTypeCache* cache_;
};

}  // namespace dbginfo
