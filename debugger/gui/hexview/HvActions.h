/*
 * Changes units of a document through the typing, cut, delete, paste and replace edits of the hex
 * views, and takes the changes back. The simple edits start at the lower end of the recorded
 * selection, keep the units they remove or overwrite, and then place the caret; replace all scans
 * from the document's start instead. Undo reuses the addresses and counts of the last run, so the
 * document must be just as that run left it: actions are undone in reverse order and redone in the
 * original one. The replace edits also search, can be stopped through a poller, and keep their
 * outcome as a state.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <list>
#include <vector>

#include "debugger/gui/hexview/HvAbstractDoc.h"
#include "debugger/gui/hexview/HvAbstractView.h"
#include "debugger/gui/hexview/HvAction.h"
#include "debugger/gui/hexview/HvClipboardBuffer.h"

// The edit actions of the hex views, one family per kind of edit, each a template over the unit
// type T (std::uint8_t, std::uint16_t, std::uint32_t for units of 1, 2 and 4 bytes). Each keeps
// exactly what its next undo or redo needs and recomputes it on every run.

// The value of a hex digit character, or -1.
int HvHexDigitValue(std::uint32_t ch);

// value with hex digit `digit` (0 = most significant) set from the hex digit character.
template <class T>
T HvSetDigit(T value, std::uint16_t digit, std::uint32_t ch) {
    // Digit 0 is the leftmost, so a two-byte unit has digits 0 to 3. For digit 1 the shift is (4 -
    // 1 - 1) * 4 = 8 and the mask 0x0F00, which turns 0x1234 with 'A' into 0x1A34. digit must be
    // below 2 * sizeof(T), or the unsigned subtraction wraps, and ch must be a hex digit.
    const unsigned shift = (2 * sizeof(T) - 1 - digit) * 4;
    const T mask = static_cast<T>(T(0xF) << shift);
    return static_cast<T>((value & ~mask) | (T(HvHexDigitValue(ch) & 0xF) << shift));
}

// Typing in overwrite mode: the character area replaces a whole unit, otherwise one hex digit
// changes and the unit's other digits stay. A longer selection is not removed; just the unit at
// its lower end is touched.
template <class T>
class HvCharOverwriteAction : public HvAction {
public:
    HvCharOverwriteAction(HvAbstractDoc* document, HvAbstractView* view, std::uint32_t ch)
        : HvAction(document, view), typed(static_cast<T>(ch)) {}
    void OnDo(HvAbstractView* view) override {
        HvPosition q = Where();
        std::uint64_t got = 0;
        oldValue = 0;
        // Read again on every run, because this value is both the base for the digit change and
        // what OnUndo writes back.
        accessor.Read(q.address, 1, &oldValue, nullptr, got, nullptr);
        T value;
        if (q.area == HvPosition::kCharArea) {
            value = typed;
            q.MoveBy(1);
        } else {
            value = HvSetDigit<T>(oldValue, q.digit, typed);
            q.NextDigit();
        }
        // q has already moved on to the next unit or digit, so the address must come from Where()
        // again.
        accessor.Write(Where().address, 1, &value);
        Select(view, q);
    }
    void OnUndo(HvAbstractView*) override { accessor.Write(Where().address, 1, &oldValue); }

private:
    T oldValue = 0;
    T typed;
};

// Typing in insert mode. Whichever branch OnDo takes, exactly one unit at Where().address is the
// result, and savedUnits holds the savedCount units that stood there before. That is why a single
// Replace can undo them all.
template <class T>
class HvCharInsertAction : public HvAction {
public:
    HvCharInsertAction(HvAbstractDoc* document, HvAbstractView* view, std::uint32_t ch)
        : HvAction(document, view), typed(static_cast<T>(ch)) {}
    void OnDo(HvAbstractView* view) override {
        const HvPosition& p = Where();
        HvPosition q = p;
        const std::uint64_t n = SelectionLength();
        if (n > 0) {
            T unit;
            if (q.area == HvPosition::kCharArea) {
                unit = typed;
                q.MoveBy(1);
            } else {
                // The first digit starts a unit whose other digits are zero: 'A' gives 0xA0 for
                // one-byte units and 0xA000 for two-byte ones. The caret then moves to the next
                // digit, so that further typing can fill the unit.
                unit = HvSetDigit<T>(0, 0, typed);
                q.NextDigit();
            }
            savedUnits.assign(n, 0);
            accessor.Replace(p.address, n, savedUnits.data(), 1, &unit);
            savedCount = n;
        } else if (q.area == HvPosition::kCharArea) {
            document->Insert(p.address, 1, &typed);
            savedCount = 0;
            q.MoveBy(1);
        } else if (q.digit != 0) {
            // With the caret inside a unit, the digit goes into that unit and nothing is inserted.
            // After 'A' has made 0xA0, typing '5' at digit 1 writes 0xA5.
            savedUnits.assign(1, 0);
            std::uint64_t got = 0;
            accessor.Read(q.address, 1, savedUnits.data(), nullptr, got, nullptr);
            const T unit = HvSetDigit<T>(savedUnits[0], q.digit, typed);
            accessor.Write(q.address, 1, &unit);
            savedCount = 1;
            q.NextDigit();
        } else {
            const T unit = HvSetDigit<T>(0, 0, typed);
            document->Insert(p.address, 1, &unit);
            savedCount = 0;
            q.NextDigit();
        }
        Select(view, q);
    }
    void OnUndo(HvAbstractView*) override {
        // A savedCount of 0 just removes the typed unit, 1 brings back the unit as it was before
        // its digit changed, and n brings back the n selected units.
        accessor.Replace(Where().address, 1, nullptr, savedCount, savedUnits.data());
    }

private:
    T typed;
    std::vector<T> savedUnits;
    std::uint64_t savedCount = 0;
};

template <class T>
class HvCutInsertAction : public HvAction {
public:
    HvCutInsertAction(HvAbstractDoc* document, HvAbstractView* view) : HvAction(document, view) {}
    void OnDo(HvAbstractView* view) override {
        const HvPosition p = Where();
        const std::uint64_t n = SelectionLength();
        // Sized before the call, since Delete writes the removed units into this buffer.
        deletedUnits.assign(n, 0);
        document->Delete(p.address, n, deletedUnits.data());
        deletedCount = n;
        // The clipboard buffer is filled on the first run alone. A redo would otherwise overwrite
        // whatever has been copied since the cut.
        if (firstRun) {
            HvClipboardBuffer::Instance().Fill(deletedUnits.data(), static_cast<std::uint32_t>(n * sizeof(T)),
                                               view->byteOrder, view->BitsPerUnit(), view->BytesPerUnit(),
                                               static_cast<std::uint16_t>(view->unitsPerGroup));
            firstRun = false;
        }
        Select(view, p);
    }
    void OnUndo(HvAbstractView*) override { document->Insert(Where().address, deletedCount, deletedUnits.data()); }

private:
    std::vector<T> deletedUnits;
    std::uint64_t deletedCount = 0;
    bool firstRun = true;
};

// Deletes the selection or, when there is none, a single unit: kind 1 takes the one before the
// caret, kind 0 the one at the caret. With a selection, kind has no effect.
template <class T>
class HvDeleteInsertAction : public HvAction {
public:
    HvDeleteInsertAction(HvAbstractDoc* document, HvAbstractView* view, std::uint32_t kind)
        : HvAction(document, view), kind(kind) {}
    void OnDo(HvAbstractView* view) override {
        // Set afresh on every run, because kind 1 steps it back below. With the caret at 0x10,
        // kind 1 deletes the unit at 0x0F, and undo has to insert at 0x0F; Where() would still say
        // 0x10.
        position = Where();
        const std::uint64_t n = SelectionLength();
        deletedCount = 0;
        if (n > 0) {
            deletedCount = n;
        } else if (kind == 1 && position.address > 0) {
            position.MoveBack(1);
            deletedCount = 1;
        } else if (kind == 0 && position.address < document->EndAddress()) {
            deletedCount = 1;
        }
        // At the start or end of the document deletedCount stays 0. Then neither this run nor its
        // undo touches the document, and the caret stays put.
        deletedUnits.assign(deletedCount, 0);
        if (deletedCount > 0) document->Delete(position.address, deletedCount, deletedUnits.data());
        Select(view, position);
    }
    void OnUndo(HvAbstractView*) override {
        if (deletedCount > 0) document->Insert(position.address, deletedCount, deletedUnits.data());
    }

private:
    std::vector<T> deletedUnits;
    std::uint64_t deletedCount = 0;
    std::uint32_t kind;
    HvPosition position;
};

// Paste in overwrite mode and the group written from the in-place editor.
template <class T>
class HvPasteOverwriteAction : public HvAction {
public:
    // units must point to at least count units. They are copied, so the caller's buffer need not
    // outlive the constructor.
    HvPasteOverwriteAction(HvAbstractDoc* document, HvAbstractView* view, const T* units, std::uint64_t count)
        : HvAction(document, view), newUnits(units, units + count), savedUnits(count), count(count) {}
    void OnDo(HvAbstractView* view) override {
        const HvPosition& p = Where();
        // With equal counts the document keeps its length, and the old units land in savedUnits as
        // the new ones go in. Undo can therefore be a plain write of the same count.
        accessor.Replace(p.address, count, savedUnits.data(), count, newUnits.data());
        HvPosition q = p;
        q.MoveBy(static_cast<std::int64_t>(count));
        Select(view, q);
    }
    void OnUndo(HvAbstractView*) override { accessor.Write(Where().address, count, savedUnits.data()); }

private:
    std::vector<T> newUnits;
    std::vector<T> savedUnits;
    std::uint64_t count;
};

// Behaves exactly like the overwriting paste, constructor included; it exists as a type of its
// own.
template <class T>
class HvOverwriteGroupAction : public HvPasteOverwriteAction<T> {
public:
    using HvPasteOverwriteAction<T>::HvPasteOverwriteAction;
};

// Pastes in insert mode, in place of the selection if there is one. Pasting 3 units over 5
// selected ones shortens the document by 2, and undo swaps those 3 for the saved 5.
template <class T>
class HvPasteInsertAction : public HvAction {
public:
    HvPasteInsertAction(HvAbstractDoc* document, HvAbstractView* view, const T* units, std::uint64_t count)
        : HvAction(document, view), newUnits(units, units + count), count(count) {}
    void OnDo(HvAbstractView* view) override {
        const HvPosition& p = Where();
        const std::uint64_t n = SelectionLength();
        // An empty selection gives n = 0: nothing is saved, and the Replace calls become a pure
        // insertion and, on undo, a pure deletion.
        savedUnits.assign(n, 0);
        savedCount = n;
        accessor.Replace(p.address, n, savedUnits.data(), count, newUnits.data());
        HvPosition q = p;
        q.MoveBy(static_cast<std::int64_t>(count));
        Select(view, q);
    }
    void OnUndo(HvAbstractView*) override {
        accessor.Replace(Where().address, count, nullptr, savedCount, savedUnits.data());
    }

private:
    std::vector<T> newUnits;
    std::uint64_t count;
    std::vector<T> savedUnits;
    std::uint64_t savedCount = 0;
};

// States of the replace actions.
enum class HvReplaceState : std::uint32_t {
    kNotRun = 0,
    kNothingFurther = 1,  // replace: no further match; replace all: nothing found
    kStopped = 2,
    kDone = 3,  // replace: the next match selected; replace all: at least one match replaced
};

// Replaces the findCount units at the lower end of the selection and then selects the next match,
// ready for another replace. Nothing here compares those units with the search text, so the
// selection must already lie on a match.
template <class T>
class HvReplaceAction : public HvAction {
public:
    HvReplaceAction(HvAbstractDoc* document, HvAbstractView* view, const T* find, std::uint64_t findCount,
                    const T* repl, std::uint64_t replCount, HvStopPoller* poller)
        : HvAction(document, view), findUnits(find, find + findCount), findCount(findCount),
          replUnits(repl, repl + replCount), replCount(replCount), poller(poller) {}
    void OnDo(HvAbstractView* view) override {
        const HvPosition& p = Where();
        // findUnits also receives the units being replaced. The search below and OnUndo therefore
        // work with what really stood here.
        accessor.Replace(p.address, findCount, findUnits.data(), replCount, replUnits.data());
        // Only true on a redo after a stopped search: the units are replaced, but the search is
        // not started again. From the other states a redo searches anew.
        if (state == HvReplaceState::kStopped) return;
        std::uint64_t found = 0, foundCount = 0;
        // Starts one unit past the replaced place, so that a replacement beginning with the search
        // text is not found at the same address again.
        const std::uint16_t status =
            accessor.Find(findCount, findUnits.data(), p.address + 1, found, foundCount, poller, true);
        if (status != HvAbstractDoc::kFound) {
            state = status == HvAbstractDoc::kStopped ? HvReplaceState::kStopped : HvReplaceState::kNothingFurther;
            HvPosition q = p;
            q.MoveBy(static_cast<std::int64_t>(replCount));
            Select(view, q);
            return;
        }
        HvPosition from, to;
        from.Init(view, found, true);
        to.Init(view, found + findCount, true);
        view->SetSelection(from, to, true);
        state = HvReplaceState::kDone;
    }
    void OnUndo(HvAbstractView*) override {
        accessor.Replace(Where().address, replCount, replUnits.data(), findCount, findUnits.data());
    }
    HvReplaceState State() const { return state; }
    // The poller is borrowed, and a redo may hand it to Find again. It has to be cleared before
    // the object behind it goes away, as the action can live longer.
    void ClearPoller() { poller = nullptr; }

private:
    std::vector<T> findUnits;
    std::uint64_t findCount;
    std::vector<T> replUnits;
    std::uint64_t replCount;
    HvStopPoller* poller;
    HvReplaceState state = HvReplaceState::kNotRun;
};

// Replaces every match. A replacement of another length (the file view; a view of fixed size
// refuses it before) puts the replacement in place of the match and searches on after it, and
// undo goes back from the last match to the first, so that each address means what it meant
// when that match was replaced.
template <class T>
class HvReplaceAllAction : public HvAction {
public:
    HvReplaceAllAction(HvAbstractDoc* document, HvAbstractView* view, const T* find, std::uint64_t findCount,
                       const T* repl, std::uint64_t replCount, HvStopPoller* poller)
        : HvAction(document, view), findUnits(find, find + findCount), findCount(findCount),
          replUnits(repl, repl + replCount), replCount(replCount), poller(poller) {}
    void OnDo(HvAbstractView* view) override {
        // Ends the long operation on every way out, including the early return of a redo and an
        // exception.
        LongOperation bracket(document);
        if (state != HvReplaceState::kNotRun) {
            // A redo does not search; it replays the recorded addresses in their order. When 2
            // units become 3 and matches stood at 0 and 10, the second was found at 11, after the
            // first had grown the document, and 11 is right again here.
            for (std::uint64_t match : matches) Put(match, findCount, replCount, replUnits.data());
            return;
        }
        std::uint64_t start = document->StartAddress();
        for (;;) {
            std::uint64_t found = 0, foundCount = 0;
            const std::uint16_t status =
                accessor.Find(findCount, findUnits.data(), start, found, foundCount, poller, true);
            if (status != HvAbstractDoc::kFound) {
                // A stop is tested first and hides whether anything was replaced. The matches
                // handled before it stay replaced and recorded, so undo and redo cover exactly
                // those.
                state = status == HvAbstractDoc::kStopped ? HvReplaceState::kStopped
                        : matches.empty()                 ? HvReplaceState::kNothingFurther
                                                          : HvReplaceState::kDone;
                break;
            }
            matches.push_back(found);
            Put(found, findCount, replCount, replUnits.data());
            // Equal lengths search on from the unit after the match's start; a replacement of
            // another length is skipped whole, so that it is never searched (a growing one would
            // match itself without end).
            start = found + (replCount == findCount ? 1 : replCount);
        }
        if (!matches.empty()) {
            HvPosition q;
            q.Init(view, matches.back() + replCount, true);
            Select(view, q);
        }
    }
    void OnUndo(HvAbstractView*) override {
        LongOperation bracket(document);
        // Going backwards matters for equal lengths too, as matches can overlap. Replacing AB by
        // AA turns ABB into AAB and then, at 1, into AAA. Writing AB back at 1 and then at 0 gives
        // AAB and ABB; the other order would end in AAB.
        for (auto match = matches.rbegin(); match != matches.rend(); ++match)
            Put(*match, replCount, findCount, findUnits.data());
    }
    HvReplaceState State() const { return state; }
    void ClearPoller() { poller = nullptr; }

private:
    class LongOperation {
    public:
        explicit LongOperation(HvAbstractDoc* document) : document_(document) { document_->BeginLongOperation(); }
        ~LongOperation() { document_->EndLongOperation(); }
        LongOperation(const LongOperation&) = delete;
        LongOperation& operator=(const LongOperation&) = delete;

    private:
        HvAbstractDoc* document_;
    };

    // Swaps oldCount units at an address for newCount others. The old units are not asked for,
    // since they are known to be the search text or the replacement.
    void Put(std::uint64_t at, std::uint64_t oldCount, std::uint64_t newCount, const T* units) {
        if (oldCount == newCount)
            accessor.Write(at, newCount, units);
        else
            accessor.Replace(at, oldCount, nullptr, newCount, units);
    }

    std::vector<T> findUnits;
    std::uint64_t findCount;
    std::vector<T> replUnits;
    std::uint64_t replCount;
    // Start addresses in the order of replacement, each counted in the document as the earlier
    // replacements had left it.
    std::list<std::uint64_t> matches;
    HvStopPoller* poller;
    HvReplaceState state = HvReplaceState::kNotRun;
};
