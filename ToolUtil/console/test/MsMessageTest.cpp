/*
 * Checks message ids, the text a message writes, and the dispatch of a message to a visitor. The
 * text tests build a message from a kind, an id, a format and an argument set, render it to a
 * string through one helper, and compare the whole result, final newline included. The visitor
 * test sends one message of each kind number from 0 to 11 to a recorder and compares the sequence
 * of calls.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ToolUtil/console/MsConsoleConcrete.h"
#include "ToolUtil/console/MsMessage.h"
#include "ToolUtil/console/MsMessageId.h"

namespace {

TEST(MsMessageId, PacksTagAndNumberAndOrdersByTagThenNumber) {
    // The first tag letter sits in bits 24 to 31, the second in bits 16 to 23 and the number below
    // them, so "Og" with 5 gives 0x4F670005.
    EXPECT_EQ(MsMessageId("Og", 5).Code(), (std::uint32_t{'O'} << 24) | (std::uint32_t{'g'} << 16) | 5u);
    // The key is the two letters without the number: 80 * 256 + 101 = 20581.
    EXPECT_EQ(MsMessageId("Pe", 177).TagKey(), 'P' * 256 + 'e');
    EXPECT_EQ(MsMessageId("Pe", 177).Number(), 177);
    EXPECT_EQ(MsMessageId("Pe", 177), MsMessageId('P', 'e', 177));
    // The tag outranks the number, so Be 19 comes before Go 1.
    EXPECT_LT(MsMessageId("Be", 19), MsMessageId("Go", 1));
    EXPECT_LT(MsMessageId("Pa", 73), MsMessageId("Pe", 1));
    // Numbers compare by value; compared as text, "1054" would come before "2".
    EXPECT_LT(MsMessageId("Pe", 2), MsMessageId("Pe", 1054));
    EXPECT_TRUE(MsMessageId().IsNone());
    // Letters above 0x7F order as unsigned.
    EXPECT_LT(MsMessageId("Pe", 1), MsMessageId('\xC0', 'a', 0));
}

std::string Text(const MsMessage& message) {
    std::ostringstream stream;
    // WriteText ends the message with a newline itself, which is why the expected strings below
    // end in one.
    message.WriteText(stream, 0, false);
    return stream.str();
}

TEST(MsMessage, DefaultFormatterFillsStringPlaceholders) {
    struct Case { const char* format; const char* string1; const char* string2; const char* expected; };
    // A bare %s takes string1, a digit picks the string, and q adds double quotes. %n stays as
    // written, a string that was not set gives nothing, and a null format gives an empty line even
    // though string1 is set.
    const Case cases[] = {
        {"%s", "Out of memory", nullptr, "Out of memory\n"},
        {"Diagnostic tag %sq does not exist, discarded", "Pe999", nullptr,
         "Diagnostic tag \"Pe999\" does not exist, discarded\n"},
        {"%s1 and %s2, %sq2", "a", "b", "a and b, \"b\"\n"},
        {"100%% of %n", nullptr, nullptr, "100% of %n\n"},
        {"missing %s", nullptr, nullptr, "missing \n"},
        {nullptr, "x", nullptr, "\n"},
    };
    for (const Case& c : cases) {
        MsMessageArguments arguments;
        // A null entry leaves the argument unset, which is what the "missing %s" row depends on.
        if (c.string1) arguments.string1 = c.string1;
        if (c.string2) arguments.string2 = c.string2;
        EXPECT_EQ(Text(MsMessage(MsMessage::Warning, {}, c.format, DiSourceRange(), arguments)), c.expected)
            << (c.format ? c.format : "(null)");
    }
}

TEST(MsMessage, LiteralTextIsNotReadAsAFormat) {
    MsMessageArguments arguments;
    arguments.string1 = " (tail)";
    // With literal set, %s stays in the text and string1 is appended after it instead of being
    // filled in.
    arguments.literal = true;
    EXPECT_EQ(Text(MsMessage(MsMessage::Remark, {}, "100%s done", DiSourceRange(), arguments)),
              "100%s done (tail)\n");
}

TEST(MsMessage, PartsAreIndentedSharedByCopiesAndKeptByAKindChange) {
    MsMessageArguments arguments;
    arguments.string1 = "f";
    MsMessage message(MsMessage::Error, MsMessageId("Pe", 20), "identifier %sq is undefined",
                      DiSourceRange(), arguments);
    // The part is added before the copy below is made, so the copy must carry it. The 10 is its
    // indent, seen as ten spaces in the expected text.
    message.AddPart("declared here", MsMessageArguments::Empty(), 10);
    const MsMessage internal(message, MsMessage::InternalError);
    EXPECT_EQ(internal.GetKind(), MsMessage::InternalError);
    EXPECT_EQ(internal.Id(), MsMessageId("Pe", 20));
    EXPECT_EQ(internal.Parts()[0].text, message.Parts()[0].text);
    EXPECT_EQ(Text(internal), "identifier \"f\" is undefined\n          declared here\n");
}

struct KindRecorder : MsMessage::Visitor {
    // Each call appends one word and a space, so the string shows both the order and the number of
    // calls.
    std::string seen;
    void VisitInternalError(const MsMessage&) override { seen += "internal "; }
    void VisitOutOfMemory(const MsMessage&) override { seen += "memory "; }
    void VisitFatalError(const MsMessage&) override { seen += "fatal "; }
    void VisitCommandLineError(const MsMessage&) override { seen += "command "; }
    void VisitError(const MsMessage&) override { seen += "error "; }
    void VisitWarning(const MsMessage&) override { seen += "warning "; }
    void VisitRemark(const MsMessage&) override { seen += "remark "; }
    void VisitInformation(const MsMessage&) override { seen += "information "; }
    void VisitMessageText(const MsMessage&) override { seen += "text "; }
    void VisitDependency(const MsMessage&) override { seen += "dependency "; }
    void VisitOutput(const MsMessage&) override { seen += "output "; }
};

TEST(MsMessage, VisitCallsTheOperationOfEachKind) {
    KindRecorder recorder;
    // The loop relies on the kinds being numbered 0 to 11 without gaps; renumbering them changes
    // the expected sequence.
    for (int kind = 0; kind <= 11; ++kind)
        MsMessage(static_cast<MsMessage::Kind>(kind), {}, "", DiSourceRange()).Visit(recorder);
    // Twelve kinds give twelve words, but "error" appears twice because kinds 4 and 5 both go to
    // VisitError.
    EXPECT_EQ(recorder.seen,
              "internal memory fatal command error error warning remark information dependency text output ");
}

}  // namespace
