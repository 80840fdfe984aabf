/*
 * Checks the stream helpers, from column-tracking buffers to number writers and format saving, and
 * the reference-counted pointers. The text tests write to string streams and compare the whole
 * output. The counting tests mostly use a class whose destructor raises a counter in the test,
 * which shows when the last holder lets go.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ToolUtil/general/GeFormat.h"
#include "ToolUtil/general/GeFresh_ostrstream.h"
#include "ToolUtil/general/GeHexValue.h"
#include "ToolUtil/general/GeRcObjectShare.h"
#include "ToolUtil/general/GeRcPtr.h"
#include "ToolUtil/general/GeWriteInt64.h"

namespace {

TEST(GeFreshBuf, TabsToColumns) {
    GeFresh_ostrstream out;
    out << "abcdef" << GeTab{4};  // past the column: a new line first
    EXPECT_EQ(out.str(), "abcdef\n    ");
    out << GeTab{4};
    EXPECT_EQ(out.str(), "abcdef\n    ");
    // The tab and x move the column from 4 to 6, so two blanks reach 8.
    out << "\tx" << GeTab{8};  // a tab counts as one column
    EXPECT_EQ(out.str(), "abcdef\n    \tx  ");
    EXPECT_EQ(out.Column(), 8);
    // Column 8 is past -1, so a new line starts, and no blanks follow.
    out << GeTab{-1};
    EXPECT_EQ(out.str(), "abcdef\n    \tx  \n");
}

TEST(GeFreshBuf, IndentsEveryLine) {
    GeFresh_ostrstream out;
    // The column is 2 after ab, so two blanks bring x to column 4. Later lines get all four, even
    // the empty one after the last line feed.
    out << "ab" << GeIndentedText{4, "x\ny\n"};
    EXPECT_EQ(out.str(), "ab  x\n    y\n    ");

    std::ostringstream plain;  // no column buffer: no indenting blanks
    plain << "ab" << GeTab{10} << GeIndentedText{4, "x\ny"};
    EXPECT_EQ(plain.str(), "abx\ny");
}

TEST(GeFreshBuf, GuardInstallsOnceAndRestores) {
    std::ostringstream stream;
    // Setting a stream's buffer through rdbuf clears its state flags, so a flag is raised
    // beforehand to show that the guard puts it back.
    stream.setstate(std::ios_base::eofbit);
    {
        GeFreshStreamGuard outer(stream);
        GeFreshBuf* fresh = GeFreshBuf::Of(stream);
        ASSERT_NE(fresh, nullptr);
        EXPECT_TRUE(stream.eof());  // switching buffers keeps the state flags
        {
            // The inner guard finds a column buffer already installed and adds none. Its end must
            // not remove the outer one, which still counts columns below.
            GeFreshStreamGuard inner(stream);
            EXPECT_EQ(GeFreshBuf::Of(stream), fresh);
        }
        // With eofbit still set, the insertion below would write nothing.
        stream.clear();
        stream << "abc";
        EXPECT_EQ(GeFreshBuf::ColumnOf(stream), 3);
    }
    EXPECT_EQ(GeFreshBuf::Of(stream), nullptr);
    EXPECT_EQ(GeFreshBuf::ColumnOf(stream), 0);
    stream << "d";
    EXPECT_EQ(stream.str(), "abcd");
}

TEST(GeFreshBuf, NestedForwardersUnwindInOrder) {
    std::ostringstream stream;
    std::streambuf* original = stream.rdbuf();
    {
        GeForwardingStreambuf first(stream);
        // Stacks on first, so text passes through both on its way to the string buffer. Locals are
        // destroyed in reverse order, so second leaves before the buffer it forwards to.
        GeFreshBuf second(stream);
        EXPECT_EQ(second.Target(), &first);
        stream << "x\ny";
        EXPECT_EQ(second.Column(), 1);
    }
    EXPECT_EQ(stream.rdbuf(), original);
    EXPECT_EQ(stream.str(), "x\ny");
}

TEST(GeHexValue, Writes) {
    struct Case {
        std::uint64_t value;
        std::uint32_t size;
        bool isSigned, fixedWidth;
        const char* text;
    };
    // A size of n asks for 2n digits, two more places for 0x and one for the sign if signed. Size
    // 2 signed is 4 + 2 + 1 = 7, so the five characters of -0x10 get two fill characters. Fixed
    // width pads with zeros after the prefix instead, and size 0 sets no width.
    const Case cases[] = {
        {0, 0, false, false, "0x0"},
        {0x1f, 0, false, false, "0x1f"},
        {static_cast<std::uint64_t>(-16), 1, true, false, "-0x10"},
        {static_cast<std::uint64_t>(-16), 2, true, false, "**-0x10"},  // the width pads sign and digits
        {0xff, 2, false, false, "**0xff"},
        {0x1f, 2, false, true, "0x001f"},
        {5, 1, true, true, " 0x05"},
        {static_cast<std::uint64_t>(-5), 1, true, true, "-0x05"},
        {0xabc, 0, false, true, "0xabc"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        out << std::dec << std::setfill('*') << GeHexValue(c.value, c.size, c.isSigned, c.fixedWidth) << ' ' << 10;
        EXPECT_EQ(out.str(), std::string(c.text) + " 10") << c.text;  // the format comes back
    }
}

TEST(GeFormat, SavesAndRestores) {
    std::ostringstream out;
    const std::ios_base::fmtflags flags = out.flags();
    out << GeSaveFormat << std::hex << std::showbase << std::setprecision(2) << std::setfill('#');
    out << GeRestoreFormat;
    EXPECT_EQ(out.flags(), flags);
    // Fill and precision are not part of flags() and need their own checks; a new stream has a
    // blank and 6.
    EXPECT_EQ(out.fill(), ' ');
    EXPECT_EQ(out.precision(), 6);
    out << std::hex << GeRestoreFormat;  // nothing saved: unchanged
    EXPECT_TRUE(out.flags() & std::ios_base::hex);
}

TEST(GeWriteInt64, FollowsTheStreamFormat) {
    struct Case {
        std::ios_base::fmtflags flags;
        std::int64_t value;
        const char* text;
    };
    const Case cases[] = {
        {std::ios_base::dec, -5, "-5"},
        {std::ios_base::dec | std::ios_base::showpos, 5, "+5"},
        {std::ios_base::dec, INT64_MIN, "-9223372036854775808"},
        {std::ios_base::hex, 255, "FF"},
        {std::ios_base::hex | std::ios_base::showbase, 255, "0XFF"},
        {std::ios_base::hex, -1, "FFFFFFFFFFFFFFFF"},
        {std::ios_base::oct | std::ios_base::showbase, 8, "010"},
        {std::ios_base::fmtflags{}, 42, "42"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        // Replaces all flags, including the decimal base a new stream starts with, so the last
        // case really names no base.
        out.flags(c.flags);
        GeWriteInt64(out, c.value);
        EXPECT_EQ(out.str(), c.text);
    }
}

// Raises an int owned by the test when destroyed, so that int must outlive the object. A copy
// keeps the same pointer and raises the same int.
class Counted : public GeRcObject {
public:
    explicit Counted(int* destroyed) : destroyed_(destroyed) {}
    Counted(const Counted&) = default;
    ~Counted() override { ++*destroyed_; }

private:
    int* destroyed_;
};

TEST(GeRcObjectShare, CountsHolders) {
    int destroyed = 0;
    auto* object = new Counted(&destroyed);
    EXPECT_EQ(object->RefCount(), 0);
    EXPECT_FALSE(object->IsShared());
    {
        GeRcPtr<Counted> a(object);
        EXPECT_FALSE(object->IsShared());
        GeRcPtr<Counted> b = a;
        EXPECT_TRUE(object->IsShared());
        b = a;  // same object: nothing changes
        EXPECT_EQ(object->RefCount(), 2);
        b.Reset();
        // Self-assignment must not let the count touch 0 on the way, or the object would be
        // destroyed while a still points to it.
        a = a;
        EXPECT_EQ(object->RefCount(), 1);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);

    Counted original(&destroyed);
    original.AddRef();
    original.MarkUnshareable();
    // A copy is a new object without holders, so neither the count nor the unshareable mark
    // carries over.
    const Counted copy(original);
    EXPECT_TRUE(copy.IsShareable());
    EXPECT_EQ(copy.RefCount(), 0);
    EXPECT_FALSE(original.IsShareable());
}

TEST(GeRcObjectShare, HoldersOnTwoThreadsKeepTheCountRight) {
    // The debugger makes a context on the caller's thread and drops it on the kernel's while
    // the caller copies another holder of the same object.
    int destroyed = 0;
    GeRcPtr<Counted> shared(new Counted(&destroyed));
    // Each thread takes one off when it is ready and spins until the other has done so too.
    std::atomic<int> waiting{2};
    auto churn = [&shared, &waiting] {
        // Both start together, so that their copies overlap.
        waiting.fetch_sub(1);
        while (waiting.load() > 0) {
        }
        std::vector<GeRcPtr<Counted>> copies;
        for (int round = 0; round < 1000; ++round) {
            copies.assign(1000, shared);
            copies.clear();
        }
    };
    std::thread other(churn);
    churn();
    // The count is settled only once the other thread has finished, and churn refers to shared,
    // which must not be reset before that.
    other.join();
    EXPECT_EQ(shared->RefCount(), 1);
    shared.Reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(GeRcObjectShare, ReassigningKeepsAnObjectReachableThroughTheOldOne) {
    struct Node : GeRcObjectShare {
        GeRcPtr<Node> next;
    };
    GeRcPtr<Node> head(new Node);
    head->next = new Node;
    const GeRcPtr<Node> second = head->next;
    // The right side is a member of the node being given up, so the assignment must secure the new
    // pointer before the old node's release destroys next.
    head = head->next;  // the old head held the only other reference to the new one
    EXPECT_EQ(head, second);
    EXPECT_EQ(second->RefCount(), 2);
}

}  // namespace
