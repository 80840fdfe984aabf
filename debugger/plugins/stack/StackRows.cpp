/*
 * Turns the part of a stack that is in use into table rows. Build derives an address range from
 * the stack pointer, clips it where needed and walks it with cursor_: where a local variable
 * covers the cursor, AddTypedRows breaks it down to scalars, and the gaps go to AddPlainRows. Both
 * end in AddRow, which writes one row at cursor_ and moves it on, so the cursor is the state they
 * share. CollectVariables has to run before the walk, since it fills the address map that the walk
 * searches.
 */
#include "debugger/plugins/stack/StackRows.h"

#include <cinttypes>
#include <cstdio>
#include <map>

#include "debugger/kit/DkContext.h"
#include "debugger/kit/DkSymbol.h"
#include "debugger/kit/DkType.h"
#include "debugger/plugins/stack/StackData.h"
#include "debugger/plugins/stack/StackSettings.h"

namespace {

// A local variable that lives on the stack, in the frame that owns it.
struct StackVariable {
    DkCVariableSymbol symbol;
    // Counted outward from 0, the current function.
    int frame = 0;
    std::string function;
    // The frame in which the symbol's location and value are resolved; the same symbol has another
    // address in another call of a recursive function.
    DkContext context;
};

// Where the stack pointer may legally be, relative to the stack's ends, by kind.
std::int64_t SpShift(std::uint32_t kind) {
    // Keep equal to the table in StackData.cpp. The ranges in Build depend on it too: a kind
    // shifted by -4 ends its range at the pointer plus 4.
    switch (kind) {
    case 1:
    case 2:
    case 4: return -1;
    case 5: return -2;
    case 6: return -3;
    case 7: return -4;
    default: return 0;
    }
}

class RowBuilder {
public:
    RowBuilder(const DkStackInfo& stack, const StackRowOptions& options, std::vector<StackRow>& rows)
        : stack_(stack), options_(options), rows_(rows), zone_(stack.start.GetZone().GetId()),
          context_(DkContext::GetCurrentContext()) {
        const std::uint64_t last = DkZone(zone_).GetEnd();
        // Enough hexadecimal digits for the zone's last address, so that all plain addresses in
        // the column have one width: 0xFFFF gives 4, 0x10000 gives 8.
        digits_ = last > 0xFFFF ? 8 : last > 0xFF ? 4 : 2;
    }

    void Build() {
        DcLocation spLocation;
        DkReadStackPointer(stack_.stackPointer, spLocation, context_);
        sp_ = spLocation.GetAddress();
        const std::int64_t shift = SpShift(stack_.kind);
        const std::int64_t position = static_cast<std::int64_t>(sp_);
        // The same test as in StackData's ComputeSp. A pointer that passes it gives a range
        // between empty and the whole stack, never a negative one.
        const bool inside = stack_.valid && spLocation.GetZone().GetId() == zone_ &&
                            position >= static_cast<std::int64_t>(stack_.start.GetAddress()) + shift &&
                            position <= static_cast<std::int64_t>(stack_.end.GetAddress()) + shift;
        const StackSettings& settings = StackSettings::Instance();
        // A pointer outside the stack says nothing reliable about the length, so the byte limit
        // then applies even if the setting is off.
        const bool limit = settings.LimitSize || !inside;
        std::uint64_t from, to;
        const std::uint64_t start = stack_.start.GetAddress(), end = stack_.end.GetAddress();
        // The range runs from the stack's fixed end to the last byte in use. An empty ascending
        // stack of kind 7 starting at 0x100 has its pointer at 0xFC, so to is 0x100 and the range
        // is empty; for kind 1 the pointer lies one below the data, hence sp_ + 1.
        switch (stack_.kind) {
        case 1: from = sp_ + 1, to = end; break;
        case 2:
        case 4: from = start, to = sp_ + 1; break;
        case 3: from = start, to = sp_; break;
        case 5: from = start, to = sp_ + 2; break;
        case 6: from = start, to = sp_ + 3; break;
        case 7: from = start, to = sp_ + 4; break;
        default: from = sp_, to = end; break;
        }
        const std::int64_t length = static_cast<std::int64_t>(to - from);
        // Clipping keeps the bytes nearest the stack pointer. With a limit of 256, a descending
        // range from 0x1000 to 0x2000 becomes 0x1000 to 0x1100. A negative length, from a pointer
        // beyond the fixed end, is replaced by a range of the limit's size as well.
        if (limit && (length < 0 || length > static_cast<std::int64_t>(settings.ByteLimit))) {
            if (StackData::IsDescendingStack(stack_.kind))
                to = from + settings.ByteLimit;
            else
                from = to - settings.ByteLimit;
        }
        cursor_ = from;
        if (options_.ShowVariables) CollectVariables();
        // Also taken when variables are switched off, as the map is then empty.
        if (variables_.empty()) {
            AddPlainRows(to);
            return;
        }
        // AddTypedRows does not look at to, so a variable that begins below it may carry the
        // cursor past it; the comparison has to be <, not !=.
        while (cursor_ < to) {
            // V: the last variable that starts at or before the cursor; N: the first after it.
            auto next = variables_.upper_bound(cursor_);
            if (next != variables_.begin()) {
                auto covering = std::prev(next);
                const std::uint64_t size = covering->second.symbol.GetType().AsDataType().GetSize();
                // A variable at 0x100 of 8 bytes covers 0x107 but not 0x108.
                if (covering->first + size > cursor_) {
                    const StackVariable& v = covering->second;
                    DkValue value;
                    v.symbol.GetValueIn(value, v.context);
                    const std::uint64_t before = cursor_;
                    AddTypedRows(v.symbol.GetName(), FrameText(v), value, covering->first, v.symbol.GetType());
                    // A variable of no known kind (or of size 0) ends where it ends.
                    if (cursor_ == before) cursor_ = std::max(covering->first + size, cursor_ + 1);
                    continue;
                }
            }
            if (next == variables_.end()) {
                AddPlainRows(to);
                break;
            }
            // upper_bound gives an address strictly above the cursor, so there is at least one
            // byte to show here. With the cursor at 0x20, the next variable at 0x28 and to at
            // 0x24, four bytes are shown and the walk ends.
            AddPlainRows(std::min(next->first, to));
            cursor_ = std::max(cursor_, next->first);
        }
    }

private:
    static std::string FrameText(const StackVariable& v) { return "[" + std::to_string(v.frame) + "] " + v.function; }

    // The locals of every frame that live in the stack's zone, by address; outer frames and a
    // frame's second list replace what was found at the same address before.
    void CollectVariables() {
        DkContext context = context_;
        // The frame count is bounded so that a damaged call chain cannot keep the loop going.
        for (int frame = 0; context.GetHandle() && frame < 1000; ++frame) {
            const DkFunctionSymbol function = context.GetFunction();
            const std::string name = function.GetHandle() ? function.GetName() : std::string();
            for (const auto& list : {context.GetLocals(), context.GetLocals2()})
                for (const DkCVariableSymbol& symbol : list) {
                    DcLocation at;
                    // A variable with a static location belongs to no frame.
                    if (!symbol.GetHandle() || symbol.GetStaticLocation(nullptr)) continue;
                    // Locals without a location in this frame, or with one in another zone, have
                    // no place in this stack's address range.
                    if (!symbol.GetLocationIn(at, context) || at.GetZone().GetId() != zone_) continue;
                    variables_[at.GetAddress()] = StackVariable{symbol, frame, name, context};
                }
            const DkContext caller = context.GetCallerContext();
            // A caller equal to its callee would repeat the same frame until the count runs out.
            if (!caller.GetHandle() || caller == context) break;
            context = caller;
        }
    }

    void AddTypedRows(const std::string& name, const std::string& frame, const DkValue& value, std::uint64_t at,
                      const DkCType& type) {
        // Recursion ends here: structures, unions and arrays call this method again for their
        // parts until a scalar yields a row. A type that is none of these adds nothing, and Build
        // moves the cursor on.
        if (const DkScalarType scalar = type.AsScalarType(); scalar.GetHandle()) {
            const std::uint64_t size = scalar.GetSize();
            if (at < cursor_) {
                cursor_ = at + size;
                return;
            }
            // The part is read where it lies, with its own type: a member or element value of the
            // variable would be read in the current frame, and an array's value is not always
            // to be had.
            DkValue part;
            std::string text;
            if (DkValue::AtLocation(DcLocation(zone_, at), scalar.GetHandle(), part) == 0)
                part.Format(text, 0, false);
            else
                part = value;
            // If the read at the address failed, text is empty and the row carries the value
            // handed in.
            AddRow(static_cast<std::uint32_t>(size), {name, text, frame}, part);
            return;
        }
        const DkStructType structure = type.AsStructType();
        const DkUnionType union_ = type.AsUnionType();
        if (structure.GetHandle() || union_.GetHandle()) {
            // The common base lets one member loop serve both; for a union, first and last narrow
            // it to a single member.
            const DkStructureType& members = structure.GetHandle() ? static_cast<const DkStructureType&>(structure)
                                                                   : static_cast<const DkStructureType&>(union_);
            const std::uint32_t count = members.GetMemberCount();
            std::uint32_t first = 0, last = count;
            if (!structure.GetHandle()) {
                // A union shows its largest member (the first of equal ones).
                std::uint64_t largest = 0;
                last = 0;
                // Members of 2, 4 and 4 bytes select the second, giving first = 1 and last = 2.
                // Without members both stay 0 and only padding is shown.
                for (std::uint32_t i = 0; i < count; ++i)
                    if (const std::uint64_t size = members.GetMemberType(i).AsDataType().GetSize();
                        i == 0 || size > largest) {
                        largest = size;
                        first = i;
                        last = i + 1;
                    }
            }
            for (std::uint32_t i = first; i < last; ++i) {
                // Gaps before a member become one-byte rows. With a 1-byte member at 0x100 and the
                // next at offset 4, the cursor stands at 0x101 and three pads lead to 0x104.
                const std::uint64_t offset = members.GetMemberOffset(i);
                while (cursor_ < at + offset) AddPad(name, frame);
                std::string member;
                members.GetMemberName(member, i);
                DkValue part;
                value.Member(i, part);
                // The member is read in its variable's frame, not the current one.
                part.SetContext(value.GetContext());
                AddTypedRows(name + "." + member, frame, part, at + offset, members.GetMemberType(i));
            }
            // Padding behind the last member counts towards the size, so the cursor has to be
            // brought up to the structure's end as well.
            const std::uint64_t size = members.GetSize();
            while (cursor_ < at + size) AddPad(name, frame);
            return;
        }
        if (const DkArrayType array = type.AsArrayType(); array.GetHandle()) {
            const DkCType element = array.GetElementType();
            const std::uint64_t size = element.AsDataType().GetSize();
            const std::uint64_t count = array.GetElementCount();
            for (std::uint64_t i = 0; i < count && i < 65536; ++i) {
                DkValue part;
                value.Element(static_cast<std::uint32_t>(i), part);
                // As with structure members, an element belongs to the frame of its variable.
                part.SetContext(value.GetContext());
                AddTypedRows(name + "[" + std::to_string(i) + "]", frame, part, at + i * size, element);
            }
        }
    }

    void AddPad(const std::string& name, const std::string& frame) {
        AddRow(1, {name + " <pad>", "", frame}, DkValue());
    }

    void AddPlainRows(std::uint64_t to) {
        if (cursor_ >= to) return;
        const auto count = static_cast<std::uint32_t>(to - cursor_);
        // A width of 0 or less would break the divisions below, so it counts as 1.
        const auto w = static_cast<std::uint32_t>(options_.UnitWidth > 0 ? options_.UnitWidth : 1);
        const auto a = static_cast<std::uint32_t>(cursor_);
        // The bytes up to the next multiple of w, 0 if already aligned. From 0x1001 to 0x100E with
        // w = 4, count is 13 and f is 3: three single bytes, units at 0x1004 and 0x1008, then two
        // single bytes.
        const std::uint32_t f = w * ((a - 1) / w + 1) - a;
        const std::uint32_t n = std::min(count, f);
        for (std::uint32_t i = 0; i < n; ++i) AddRow(1, {"", "", ""}, DkValue());
        for (std::uint32_t i = 0; i < (count - n) / w; ++i) AddRow(w, {"", "", ""}, DkValue());
        for (std::uint32_t i = 0; i < (count - n) % w; ++i) AddRow(1, {"", "", ""}, DkValue());
    }

    void AddRow(std::uint32_t width, const std::vector<std::string>& variable, const DkValue& value) {
        StackRow row;
        row.location = DcLocation(zone_, cursor_);
        row.width = width;
        row.value = value;
        char text[64];
        // The row at the stack pointer keeps its address as an anchor for the offsets. With the
        // pointer at 0x1000, the row at 0x1008 shows +8; the signed cast makes lower rows
        // negative.
        if (options_.ShowOffsets && cursor_ != sp_)
            std::snprintf(text, sizeof text, "%+ld", static_cast<long>(static_cast<std::int32_t>(cursor_ - sp_)));
        else
            std::snprintf(text, sizeof text, "0x%0*lX", digits_, static_cast<unsigned long>(cursor_ & 0xFFFFFFFFu));
        row.texts.push_back(text);
        row.texts.push_back(DataText(row.location, width));
        // The three entries are name, formatted value and frame; without variables the row has
        // only two texts.
        if (options_.ShowVariables) row.texts.insert(row.texts.end(), variable.begin(), variable.end());
        rows_.push_back(std::move(row));
        // The only step that moves the cursor for a row, so callers must not add the width
        // themselves.
        cursor_ += width;
    }

    std::string DataText(const DcLocation& at, std::uint32_t width) const {
        char text[64];
        // These widths are read as one unit and shown as a number, the others byte by byte.
        if (width == 1 || width == 2 || width == 4 || width == 8) {
            std::uint64_t value = 0;
            std::uint8_t bytes[8] = {};
            std::uint16_t status;
            switch (width) {
            case 1: status = context_.ReadMemory(8, at, 1, bytes, 8, nullptr), value = bytes[0]; break;
            case 2: {
                std::uint16_t unit = 0;
                status = context_.ReadMemory(16, at, 1, &unit, 16, nullptr);
                value = unit;
                break;
            }
            case 4: {
                std::uint32_t unit = 0;
                status = context_.ReadMemory(32, at, 1, &unit, 32, nullptr);
                value = unit;
                break;
            }
            default: status = context_.ReadMemory(64, at, 1, &value, 64, nullptr); break;
            }
            // Dashes replace the digits of unreadable memory, eight of them for a 4-byte unit.
            if (status != 0) return std::string(2 * width, '-');
            std::snprintf(text, sizeof text, "0x%0*" PRIX64, static_cast<int>(2 * width), value);
            return text;
        }
        // A unit of another width shows its bytes in address order.
        std::vector<std::uint8_t> bytes(width);
        if (DkReadMemory8In(context_, at, width, bytes.data()) != 0) return std::string(2 * width, '-');
        std::string shown = "0x";
        for (std::uint8_t byte : bytes) {
            std::snprintf(text, sizeof text, "%02X", byte);
            shown += text;
        }
        return shown;
    }

    // The builder keeps references only, so stack, options and rows have to outlive it;
    // StackBuildRows uses it within a single statement.
    const DkStackInfo& stack_;
    const StackRowOptions& options_;
    std::vector<StackRow>& rows_;
    std::uint32_t zone_;
    DkContext context_;
    int digits_ = 4;
    std::uint64_t sp_ = 0;
    std::uint64_t cursor_ = 0;
    // Keyed by start address; the walk in Build needs this order for upper_bound.
    std::map<std::uint64_t, StackVariable> variables_;
};

}  // namespace

void StackBuildRows(const DkStackInfo& stack, const StackRowOptions& options, std::vector<StackRow>& rows) {
    rows.clear();
    RowBuilder(stack, options, rows).Build();
}
