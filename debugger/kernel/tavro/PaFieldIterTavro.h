#pragma once
#include <memory>

#include "debugger/kernel/tavro/TvTypeRecord.h"
#include "debugger/kernel/typemodel/PaType.h"

class TvTypeCache;

namespace dbginfo {

// Walks the member entries of a Tavro structure: all of them, or the data members only.
class PaFieldIterTavro : public PaStructureType::FieldIteratorImpl {
public:
    PaFieldIterTavro(const type_record* structure, bool allMembers, const PaStructureType* handle, TvTypeCache* cache);

    FieldIteratorImpl* Clone() const override;
    void Next() override;
    const PaStructureType::AField& Current() const override { return *current_; }
    bool AtEnd() const override { return position_ >= record_->members.size(); }
    bool Equals(const FieldIteratorImpl& other) const override;

private:
    void Position();

    const type_record* record_;
    std::size_t position_ = 0;
    bool allMembers_;
    const PaStructureType* handle_;
    TvTypeCache* cache_;
    std::unique_ptr<PaStructureType::AField> current_;
};

}  // namespace dbginfo
