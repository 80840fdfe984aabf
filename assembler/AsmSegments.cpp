/*
 * Collects a module's statements into numbered parts as they are read, then works out the location
 * of each statement and the value of its labels. StartModule must come first, since it sets up the
 * two fixed parts, external and absolute, that the rest indexes. NewStatement appends to the
 * current part and to the list of the whole module, and Select changes the current part. Layout
 * then walks the parts in index order, carrying one Place through them; it is made to be run in
 * several passes, because sizes and addresses may depend on labels placed later.
 */
#include "assembler/AsmSegments.h"

#include <algorithm>

namespace quilla {

void AsmSegments::StartModule() {
    if (keepParts_ && parts_.size() >= 2) {
        // Every part that the last module did not use is as a new module makes it.
        for (const int index : used_) {
            Segment& part = parts_[static_cast<size_t>(index)];
            // The emptied vector is moved out and back so that its buffer outlives the reset of
            // the part.
            std::vector<Stmt*> stmts = std::move(part.stmts);
            stmts.clear();
            part = Segment();
            part.stmts = std::move(stmts);
            part.name = index == kExterns ? "__EXTERNS" : index == kAbsolute ? "ASEG" : "";
            part.reloc = index > kAbsolute ? 1 : 0;
        }
        used_.clear();
    } else {
        parts_.clear();
        Create("__EXTERNS", 1, 0, 0);
        Create("ASEG", 1, 0, 0);
    }
    current_ = kAbsolute;
    stmts_.clear();
    openings_ = 0;
}

Stmt* AsmSegments::NewStatement() {
    // A module is held in memory; a source that expands beyond any real program (a runaway
    // repeat count, for instance) ends like the allocator does when memory runs out.
    if (stmts_.size() >= kMaxStatements) host_.TooManyStatements();
    Stmt* s = &pool_.Make();
    s->seg = current_;
    parts_[static_cast<size_t>(current_)].stmts.push_back(s);
    Use(current_);
    stmts_.push_back(s);
    return s;
}

// A label with A_SET may be defined again; another that already has a statement or A_EQU is
// reported and left as it was, as is an external one.
void AsmSegments::DefineLabel(Label* l, Stmt* s) {
    if (!l || !s) return;
    const bool defined = !(l->attrs & A_UNDEFINED) && (l->def || (l->attrs & A_EQU)) && !(l->attrs & A_SET);
    if (defined || (l->attrs & A_EXTERN)) {
        host_.SegmentError(s, 42, 1, l->name->text);
        return;
    }
    l->attrs &= ~A_UNDEFINED;
    l->def = s;
    l->seg = s->seg;
    l->segType = Part(s->seg).type;
    s->label = l;
}

int AsmSegments::Create(const std::string& name, int type, int reloc, int alignExp) {
    Segment seg;
    seg.name = name;
    seg.type = type;
    seg.reloc = reloc;
    seg.alignExp = alignExp;
    parts_.push_back(std::move(seg));
    return static_cast<int>(parts_.size()) - 1;
}

void AsmSegments::SetStart(int index, uint32_t location) {
    Part(index).start = location;
    Use(index);
}

// The statement being read moves along to the new part, but only if it is the last of its old
// part, because it is taken off with pop_back. Its place in the module's list does not change.
void AsmSegments::Select(int index, Stmt* reading) {
    if (index < 0 || index >= static_cast<int>(parts_.size()))
        host_.ReportInternalError("select_segment A08", "No segment created", 0, 0);
    if (reading && reading->seg != index) {
        auto& from = Part(reading->seg).stmts;
        if (!from.empty() && from.back() == reading) {
            from.pop_back();
            Part(index).stmts.push_back(reading);
            reading->seg = index;
            Use(index);
        }
    }
    current_ = index;
}

// The search starts behind the absolute part, so the two fixed parts are never found by name.
int AsmSegments::Find(const std::string& key) const {
    for (size_t i = kAbsolute + 1; i < parts_.size(); ++i)
        if (parts_[i].name == key) return static_cast<int>(i);
    return -1;
}

void AsmSegments::StartData(Stmt* s) {
    s->kind = S_DATA;
    s->data.clear();
    s->bytes = 0;
}

// Sizes add up over the items, so StartData must have zeroed them: an item of size 2 and count 3
// adds 6 bytes.
void AsmSegments::AddData(Stmt* s, DataItem item) {
    s->bytes += static_cast<uint32_t>(item.size * item.count);
    s->bytesFixed = true;
    s->data.push_back(std::move(item));
}

// Returns 0 or the number of an error, which is left to the caller to report. A count of 10 with
// unit 2 gives 20 bytes at once; a count not yet solved stays in addr for a later pass.
int AsmSegments::Storage(Stmt* s, Expr* count, int unit) {
    DataItem d;
    d.size = unit;
    d.value = count;
    s->data.push_back(d);
    s->addr = count;
    if (count->type == X_ABSOLUTE) {
        s->bytes = static_cast<uint32_t>(count->value) * static_cast<uint32_t>(unit);
        s->bytesFixed = true;
    } else if (count->type == X_RELOC || count->type == X_COMPLEX) {
        s->bytes = 0;
        s->bytesFixed = true;
        return 53;
    } else {
        s->bytesFixed = false;
    }
    return 0;
}

// Only the exponent is noted here; the padding depends on the location and is computed in
// PlaceStatement.
void AsmSegments::Align(Stmt* s, int exponent) {
    if (exponent > 31) host_.ReportInternalError("dump_alignment (A09)", "Exponent > 31", 0, 0);
    s->kind = S_FILL;
    s->alignExp = exponent;
    s->bytesFixed = false;
}

void AsmSegments::SetLabelValue(Label* l, uint32_t loc, bool fixed, int seg) {
    // A location that is still provisional may lie too high for now, so only a fixed one is
    // reported.
    if (loc > kLastAddress && fixed) host_.LocationOverflow(l->def, kLastAddress);
    Expr* e = l->value;
    if (!e) host_.ReportInternalError("set_label_value in A03", "No expression", 0, 0);
    Elem c;
    c.value = static_cast<int32_t>(loc);
    const Segment& sg = Part(seg);
    // A part placed at a given address holds absolute labels.
    const bool reloc = sg.reloc != 0 && !sg.hasAddr;
    if (reloc) {
        c.reloc = sg.reloc;
        c.seg = seg;
    }
    AsmExprSolver::SetSingleElem(e->elems, c);
    AsmExprSolver::SetSingleElem(e->folded, c);
    e->type = reloc ? X_RELOC : X_ABSOLUTE;
    e->value = c.value;
    e->seg = reloc ? seg : kAbsolute;
    l->seg = seg;
}

bool AsmSegments::Layout(int pass) {
    Place at;
    absoluteRanges_.clear();
    if (keepParts_) {
        // The parts not used keep the size a new part has.
        std::sort(used_.begin(), used_.end());
        used_.erase(std::unique(used_.begin(), used_.end()), used_.end());
        for (const int index : used_)
            if (index >= kAbsolute) PlacePart(static_cast<size_t>(index), pass, at);
        // True when a repeat count was still unsolved in this pass, in whichever part.
        return at.unsolvedFill;
    }
    for (size_t si = kAbsolute; si < parts_.size(); ++si) PlacePart(si, pass, at);
    return at.unsolvedFill;
}

void AsmSegments::PlacePart(size_t si, int pass, Place& at) {
    Segment& seg = parts_[si];
    const int index = static_cast<int>(si);
    at.loc = seg.hasAddr ? seg.addr : seg.start;
    at.fixed = true;
    for (Stmt* s : seg.stmts) {
        const uint32_t start = PlaceStatement(s, pass, at);
        s->loc = start;
        // The label of an ORG or ASEG takes the location after the statement; other labels take
        // its start.
        if (s->label) SetLabelValue(s->label, s->kind == S_ORG || s->kind == S_ASEG ? at.loc : start, at.fixed, index);
        for (Label* l : s->Extras().locLabels) SetLabelValue(l, start, at.fixed, index);
        // Earlier passes may still move statements, so overlaps are checked in the last one only.
        if (index == kAbsolute && pass == kFinalPass && s->bytes && (s->kind == S_INSTR || s->kind == S_DATA))
            CheckAbsoluteOverlap(s, start);
    }
    // This is the end location, not a byte count from the start: 16 bytes placed from 256 on give
    // 272.
    seg.size = at.loc;
}

// Moves the location past one statement and answers where the statement starts.
uint32_t AsmSegments::PlaceStatement(Stmt* s, int pass, Place& at) {
    const uint32_t start = at.loc;
    switch (s->kind) {
    case S_ASEG:
    case S_ORG: return PlaceOrigin(s, pass, at);
    case S_INSTR:
        at.loc += s->bytes;
        // Everything behind an instruction of open length is provisional until an origin with a
        // known address, an S_RSEG or the next part.
        if (!s->bytesFixed) at.fixed = false;
        break;
    case S_DATA:
        if (s->fill && s->addr) SizeRepeatedData(s, at);
        at.loc += s->bytes;
        break;
    case S_FILL:
        if (at.fixed && s->alignExp >= 0) {
            const uint32_t a = 1u << s->alignExp;
            // With exponent 2 and location 13, a is 4 and the padding 3; at location 16 the outer
            // remainder turns 4 into 0.
            s->bytes = (a - at.loc % a) % a;
            s->bytesFixed = true;
        }
        at.loc += s->bytes;
        break;
    case S_RSEG:
        at.loc = 0;
        at.fixed = true;
        return 0;
    default: break;
    }
    return start;
}

// ASEG and ORG set the location; an address not yet known leaves it unknown until a later pass.
uint32_t AsmSegments::PlaceOrigin(Stmt* s, int pass, Place& at) {
    if (s->error || !s->addr) {
        const uint32_t start = at.loc;
        // An ASEG without an address carries on at the current location; an ORG without one, or a
        // faulty statement with an address, restarts at 0.
        at.loc = s->kind == S_ASEG && !s->addr ? at.loc : 0;
        return start;
    }
    solver_.Solve(s->addr);
    if (s->addr->type == X_ABSOLUTE || s->addr->type == X_RELOC) {
        at.loc = static_cast<uint32_t>(s->addr->value);
        at.fixed = true;
    } else if (pass == 0) {
        // The address may need labels that this first pass has not reached, so a provisional
        // location is used; in later passes the same case is an error.
        at.loc = 257;
        at.fixed = false;
    } else {
        host_.SegmentError(s, 52, 3, std::string());
        at.loc = 0;
    }
    return at.loc;
}

// Data repeated by a count: its size once the count is an absolute value.
void AsmSegments::SizeRepeatedData(Stmt* s, Place& at) {
    solver_.Solve(s->addr);
    if (s->addr->type == X_ABSOLUTE) {
        // Uses the first data item, which must exist: a count of 5 with size 4 gives 20 bytes.
        s->bytes = static_cast<uint32_t>(s->addr->value) * static_cast<uint32_t>(s->data[0].size);
        s->bytesFixed = true;
    } else if (s->addr->type == X_UNSOLVED) {
        at.fixed = false;
        at.unsolvedFill = true;
        s->bytes = 0;
    } else if (!s->error) {
        host_.SegmentError(s, 53, 3, std::string());
        s->bytes = 0;
        s->bytesFixed = true;
    }
}

// Code and data of the absolute segment may not overlap what was placed there before them.
void AsmSegments::CheckAbsoluteOverlap(Stmt* s, uint32_t start) {
    for (const auto& r : absoluteRanges_)
        if (start < r.second && r.first < start + s->bytes) {
            host_.SegmentError(s, 90, 2, std::string());
            break;
        }
    absoluteRanges_.push_back({start, start + s->bytes});
}

}  // namespace quilla
