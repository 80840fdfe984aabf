/*
 * Places statement programs at base locations and indexes them by the code they cover; programs
 * are added first, then Finish is called, then lookups follow.
 */
#include "debugger/kernel/model/DuStatInfo.h"

#include "debugger/kernel/model/DuSrcInfo.h"

DcLocation DuStatInfo::Program::EntryLocation(std::uint32_t index) const { return base.Advance(info->OffsetAt(index)); }

void DuStatInfo::AddProgram(const DcLocation& base, std::unique_ptr<OgStatementInfo> program) {
    // The size must be read before the move below empties `program`.
    const DcLocation end = base.Advance(program->CodeSize());
    // Index and callers hold plain pointers, which stay valid when the vector grows.
    programs_.push_back(std::make_unique<Program>(Program{base, std::move(program)}));
    index_.Add(base, end, programs_.back().get());
}

void DuStatInfo::Finish() { index_.Finish(); }

void DuStatInfo::RegisterWithSource(DuSrcInfo& source) const {
    for (const auto& program : programs_) source.AddProgram(*program);
    source.Finish();
}

int DuStatInfo::ProgramsAt(const DcLocation& location, std::vector<const Program*>& out) const {
    out.clear();
    const std::vector<const Program*>* found = index_.At(location);
    if (!found) return 0;
    out = *found;
    return static_cast<int>(out.size());
}
