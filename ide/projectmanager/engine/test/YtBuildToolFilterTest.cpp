/*
 * Checks the filters that turn a tool's raw output into events for a sink. The protocol filter
 * recognises blocks between $$TOOL_BEGIN and $$TOOL_END and passes on other lines as text, while
 * the foreign filter only splits lines. Output may arrive in pieces of any size through Feed, and
 * Finish must follow, since it releases what is still held and tells whether the tool ended
 * properly. The recording sink writes each event as one string, so a whole run is compared as a
 * list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ide/projectmanager/engine/YtBuildToolFilter.h"

namespace {

class RecordingSink : public YtBuildToolSink {
public:
    // Only a reference is kept, so the event list must outlive the filter that owns this sink.
    explicit RecordingSink(std::vector<std::string>& events) : events_(events) {}
    void Text(const char* text) override { events_.push_back(std::string("text:") + (text ? text : "<null>")); }
    void Message(int type, const char* text, const char* tag, const char* file, int p1, int p2, int p3,
                 int p4) override
    {
        // Absent values get visible marks, so a null tag shows as "-" and can be told from an
        // empty one. Messages record the last two positions, and comments the first two.
        events_.push_back("msg:" + std::to_string(type) + ":" + (text ? text : "<null>") + ":" + (tag ? tag : "-") +
                          ":" + (file ? file : "-") + ":" + std::to_string(p3) + "," + std::to_string(p4));
    }
    void Comment(int type, const char* text, const char*, const char* file, int p1, int p2, int, int) override
    {
        events_.push_back("com:" + std::to_string(type) + ":" + (text ? text : "<null>") + ":" +
                          std::to_string(p1) + "," + std::to_string(p2));
    }
    void Dependency(const char* path) override { events_.push_back(std::string("dep:") + (path ? path : "<null>")); }
    void Output(const char* path) override { events_.push_back(std::string("out:") + (path ? path : "<null>")); }

private:
    std::vector<std::string>& events_;
};

// The text goes in unescaped, so callers write escapes such as \\n themselves. The positions are
// fixed, which is why the expected messages end in 3,4.
std::string Message(int type, const char* text, int version = 2)
{
    return "$$TOOL_BEGIN $$VERSION \"" + std::to_string(version) + "\" $$MSG_BEGIN $$MSG_POS \"1\" \"2\" \"3\" \"4\" "
           "$$TYPE \"" + std::to_string(type) + "\" $$TXT_BEGIN \"" + text + "\" $$TOOL_END\n";
}

// Feeds the output split at every position and checks that the events do not depend on it.
std::vector<std::string> ReadAll(const std::string& output, bool* finished = nullptr, size_t split = 0)
{
    std::vector<std::string> events;
    YtExeBuildToolFilter reader(std::make_unique<RecordingSink>(events), 2);
    // A split of 0 stands for feeding the output in one piece.
    if (split == 0) {
        reader.Feed(output);
    } else {
        reader.Feed(std::string_view(output).substr(0, split));
        reader.Feed(std::string_view(output).substr(split));
    }
    bool ok = reader.Finish(3);
    if (finished)
        *finished = ok;
    return events;
}

TEST(YtExeBuildToolFilter, Blocks)
{
    const std::string dep = "$$TOOL_BEGIN $$VERSION \"2\" $$DEP_BEGIN $$FILEPATH \"/p/inc/a.h\" $$TOOL_END\n";
    const std::string out = "$$TOOL_BEGIN $$VERSION \"1\" $$OUT_BEGIN $$FILEPATH \"/p/a.r18\" $$TOOL_END\n";
    const std::string error = "$$TOOL_BEGIN $$VERSION \"2\" $$MSG_BEGIN $$MSG_POS \"0\" \"0\" \"12\" \"5\" "
                              "$$TYPE \"11\" $$TAG \"E15\" $$FILEPATH \"/p/a.s18\" $$TXT_BEGIN \"bad \\\"x\\\"\\t!\" "
                              "$$TOOL_END\n";
    const std::string comment = "$$TOOL_BEGIN $$VERSION \"2\" $$COM_BEGIN $$COM_POS \"7\" \"8\" $$TYPE \"3\" "
                                "$$TXT_BEGIN \"note\" $$TOOL_END\n";
    const std::string output = "banner line\n" + dep + "\n\n" + out + error + comment + Message(3, "v3", 3) +
                               dep + " $$TOOL_EXIT";
    // The blank lines between blocks give no events. In the error text the escaped quotes come out
    // bare and the \t leaves nothing behind. The block with head version 3 yields a single error
    // text, and the dependency after it is read normally.
    const std::vector<std::string> expected = {
        "text:banner line\n",
        "dep:/p/inc/a.h",
        "out:/p/a.r18",
        "msg:11:bad \"x\"!:E15:/p/a.s18:12,5",
        "com:3:note:7,8",
        "text:Error parsing tool. Unknown head version: 3",
        "dep:/p/inc/a.h",
    };
    // The splits fall at 0, 7, 14 and so on, so many of them cut through the middle of a keyword
    // or a quoted value.
    for (size_t split = 0; split < output.size(); split += 7) {
        bool finished = false;
        EXPECT_EQ(ReadAll(output, &finished, split), expected) << "split at " << split;
        EXPECT_TRUE(finished);
    }
}

TEST(YtExeBuildToolFilter, StreamedTextAndTheEnd)
{
    std::vector<std::string> events = ReadAll(Message(2, "abc") + Message(2, "def\\nghi") + " $$TOOL_EXIT");
    // Consecutive type 2 messages are joined and cut at line ends: "abc" waits for "def" and its
    // newline, and the remaining "ghi" comes out as a message of its own.
    EXPECT_EQ(events, (std::vector<std::string>{"msg:2:abcdef\n:-:-:3,4", "msg:2:ghi:-:-:3,4"}));

    bool finished = true;
    events = ReadAll(Message(11, "e") + "trailing words\n", &finished);
    EXPECT_FALSE(finished);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1], "text:trailing words\n");
    // Without $$TOOL_EXIT the filter adds a closing message whose tag is the 3 that was given to
    // Finish. Its file is empty, not null, or a "-" would show here.
    EXPECT_EQ(events[2], "msg:34:Uncontrolled termination\n:3::0,0");

    // A zero byte does not end the output that arrived with it.
    bool ended = false;
    // The explicit length of 4 keeps the zero byte and what follows it in the string, where the
    // plain constructor would stop after "x".
    events = ReadAll(std::string("x\0y\n", 4) + Message(11, "e") + "$$TOOL_EXIT", &ended);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], "msg:11:e:-:-:3,4");
    EXPECT_TRUE(ended);
}

TEST(YtForeignBuildToolFilter, Lines)
{
    std::vector<std::string> events;
    YtForeignBuildToolFilter reader(std::make_unique<RecordingSink>(events));
    reader.Feed("a\r\nb");
    // The carriage return is removed with the newline, and "b" is held back because its line has
    // not ended. Finish then delivers it.
    EXPECT_EQ(events, (std::vector<std::string>{"text:a"}));
    EXPECT_TRUE(reader.Finish(0));
    EXPECT_EQ(events, (std::vector<std::string>{"text:a", "text:b"}));
}

}  // namespace
