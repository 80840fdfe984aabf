/*
 * Picks the first table form whose set and operand kinds fit a statement, answering from a
 * 64-entry cache when the same shape was the last one stored in its slot.
 */
#include "assembler/Sam8FormMatcher.h"

namespace quilla {

const Form* Sam8FormMatcher::Find(const Mnemonic* m, const Stmt& s, bool fullSet) {
    const int set = fullSet ? SET_FULL : kReducedSet;
    // Absent operands count as kind 0, so stale ones cannot affect the key.
    Choice key{m, set, s.nops, {s.nops > 0 ? s.ops[0].kind : 0, s.nops > 1 ? s.ops[1].kind : 0, s.nops > 2 ? s.ops[2].kind : 0},
               nullptr};
    const size_t slot = (reinterpret_cast<uintptr_t>(m) / alignof(Mnemonic) * 31 + static_cast<size_t>(key.kinds[0]) * 7 +
                         static_cast<size_t>(key.kinds[1]) * 3 + static_cast<size_t>(key.kinds[2]) + static_cast<size_t>(key.nops)) %
                        choices_.size();
    Choice& known = choices_[slot];
    // The whole key is compared because different shapes can share a slot; a remembered null also
    // counts as an answer.
    if (known.mnemonic == m && known.set == set && known.nops == key.nops && known.kinds == key.kinds) return known.form;
    key.form = Match(m, s, set);
    known = key;
    return key.form;
}

const Form* Sam8FormMatcher::Match(const Mnemonic* m, const Stmt& s, int set) const {
    for (const Form& f : FormsOf(m->table)) {
        if (!(f.set & set) || f.nops != s.nops) continue;
        bool match = true;
        for (int i = 0; i < f.nops && match; ++i) {
            const int k = s.ops[i].kind;
            const uint16_t w = f.ea[i];
            if (w == 0) host_.ReportInternalError("find_instr_B00", "Empty p_ea", 0, 0);
            // Each entry can accept two kinds, one per byte, compared unshifted: 0x0203 accepts
            // 0x03 and 0x0200. An empty half matches nothing.
            match = (k == (w & 0xFF) && (w & 0xFF)) || (k == (w & 0xFF00) && (w & 0xFF00));
        }
        if (match) return &f;
    }
    return nullptr;
}

}  // namespace quilla
