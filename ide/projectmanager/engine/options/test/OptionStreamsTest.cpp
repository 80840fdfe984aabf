/*
 * Checks the byte streams, the message exception and the helpers that put option values into XML
 * state elements. The memory stream fixes the byte layout and the errors for damaged input; the
 * file stream is written, closed and read back, since only closing puts the new content in place.
 * The state helpers are tested in pairs, a write followed by a read, including texts and lists
 * whose form changes on the way.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ide/projectmanager/engine/options/CGiFileStream.h"
#include "ide/projectmanager/engine/options/CGiMessageException.h"
#include "ide/projectmanager/engine/options/COHStateCodec.h"
#include "platform/Reporter.h"
#include "platform/xmlkit/PxXmlTree.h"

namespace {

TEST(CGuByteStream, BigEndianNumbersAndStrings)
{
    CGuMemoryStream out;
    out.WriteUInt32(1);
    out.WriteUInt16(258);
    out.WriteString("abc");
    out << int16_t(-2) << uint8_t(0xFE) << std::string("");
    // Numbers are big-endian and strings carry a four-byte length: 4 + 2 + 7 + 2 + 1 + 4 = 20
    // bytes. The int16_t -2 is FF FE, and the empty string is just four zero bytes.
    EXPECT_EQ(out.Bytes(), std::string("\0\0\0\1\1\2\0\0\0\3abc\xFF\xFE\xFE\0\0\0\0", 20));

    // The bytes carry no type marks, so reads must follow the order and widths of the writes.
    CGuMemoryStream in(out.Bytes());
    EXPECT_EQ(in.ReadUInt32(), 1u);
    EXPECT_EQ(in.ReadInt16(), 258);
    std::unique_ptr<char[]> text = in.ReadString();
    EXPECT_STREQ(text.get(), "abc");
    int16_t minusTwo = 0;
    uint8_t byte = 0;
    std::string empty = "x";
    in >> minusTwo >> byte >> empty;
    EXPECT_EQ(minusTwo, -2);
    EXPECT_EQ(byte, 0xFE);
    EXPECT_EQ(empty, "");
    EXPECT_THROW(in.ReadUChar(), CGuStreamError);
}

TEST(CGuByteStream, LengthsAreCheckedAgainstWhatRemains)
{
    // Each length claims more than is left, and 0xFFFFFFFF would also wrap to 0 if a 32-bit sum
    // added one for a terminator. The first literal is split because a, b and c are hex digits and
    // would be taken into the \xFF escape.
    const std::string damaged[] = {std::string("\x7F\xFF\xFF\xFF" "abc", 7), std::string("\xFF\xFF\xFF\xFF", 4),
                                   std::string("\0\0\0\4abc", 7)};
    for (const std::string& bytes : damaged) {
        CGuMemoryStream in(bytes);
        try {
            in.ReadString();
            ADD_FAILURE() << "accepted a damaged length";
        } catch (const CGuStreamError& error) {
            EXPECT_EQ(error.kind(), CGuStreamError::kBadLength);
        }
    }
}

TEST(CGiFileStream, WritesThroughATemporaryFileAndReadsBack)
{
    char pattern[] = "/tmp/cgi_stream_XXXXXX";
    // mkdtemp fills in the X's in place, so the pattern has to be a writable array.
    std::string folder = ::mkdtemp(pattern);
    std::string path = folder + "/block.bin";
    std::ofstream(path) << "old content";
    {
        CGiFileStream out(path, CGiFileStream::kStore);
        for (int i = 0; i < 3000; ++i)
            out.WriteUInt16(uint16_t(i));
        EXPECT_THROW(out.GetByte(), CGuStreamError);
        // Nothing replaces the file until the stream is closed.
        EXPECT_EQ(std::filesystem::file_size(path), 11u);
        // Close moves the new content over the old; 3000 values of two bytes give the 6000 bytes
        // checked below.
        out.Close();
    }
    EXPECT_EQ(std::filesystem::file_size(path), 6000u);
    CGiFileStream in(path, CGiFileStream::kLoad);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(in.ReadUInt16(), uint16_t(i));
    EXPECT_THROW(in.GetByte(), CGuStreamError);
    EXPECT_THROW(in.PutByte(1), CGuStreamError);
    // A mode that is neither kStore nor kLoad opens nothing, and access then throws.
    CGiFileStream none(path, 7);
    EXPECT_FALSE(none.IsOpen());
    EXPECT_THROW(none.GetByte(), CGuStreamError);
    std::filesystem::remove_all(folder);
}

class RecordingReporter : public platform::Reporter {
public:
    Answer Ask(const Prompt& prompt) override
    {
        prompts.push_back(prompt);
        return Answer::Ok;
    }
    std::vector<Prompt> prompts;
};

TEST(CGiMessageException, ReportsOnlyAMessage)
{
    RecordingReporter reporter;
    platform::ScopedReporter scope(reporter);
    // An exception without text reports nothing, so no empty prompt appears.
    CGiMessageException("").ReportError();
    EXPECT_TRUE(reporter.prompts.empty());
    try {
        ThrowMessageException("Unknown option: X");
    } catch (const CGiMessageException& error) {
        error.ReportError();
    }
    ASSERT_EQ(reporter.prompts.size(), 1u);
    EXPECT_EQ(reporter.prompts[0].text, "Unknown option: X");
    EXPECT_EQ(reporter.prompts[0].icon, platform::Reporter::Icon::Warning);
}

TEST(COHStateCodec, ValuesInStateElements)
{
    PxXmlTree tree("option");
    PxXmlNode node = tree.Root();
    WriteMultiLineState(node, "first\r\nsecond");
    std::string text;
    ReadMultiLineState(node, text);
    EXPECT_EQ(text, "first\r\nsecond");

    PxXmlNode gaps = node.NewChild("gaps");
    // A bare \n also ends a line, and the empty line in the middle is dropped, leaving the states
    // "", "a" and "b". Reading joins them with \r\n, so the text does not come back exactly as
    // written.
    WriteMultiLineState(gaps, "\na\r\n\r\nb");
    std::vector<std::string> states;
    EXPECT_EQ(gaps.GetMultiValue("state", states), 3);
    ReadMultiLineState(gaps, text);
    EXPECT_EQ(text, "\r\na\r\nb");

    PxXmlNode check = node.NewChild("check");
    WriteState(check, uint8_t(255));
    std::string raw;
    check.GetValue("state", raw);
    // A uint8_t is written as a signed number, so 255 becomes -1 and must turn back into 255 when
    // read.
    EXPECT_EQ(raw, "-1");
    uint8_t byte = 0;
    ReadState(check, byte);
    EXPECT_EQ(byte, 255);
    unsigned int kept = 7;
    // A missing state leaves a number untouched; for texts it gives the unset marker instead, as
    // the next test shows.
    ReadState(node.NewChild("empty"), kept);
    EXPECT_EQ(kept, 7u);

    PxXmlNode flags = node.NewChild("flags");
    WriteState(flags, std::vector<uint8_t>{1, 0, 0, 1});
    flags.GetValue("state", raw);
    EXPECT_EQ(raw, "1001");
    PxXmlNode shorter = node.NewChild("shorter");
    shorter.AddValue("state", "10");
    std::vector<uint8_t> read = {0, 1, 1, 1};
    ReadState(shorter, read);
    // Only the first two flags are in the file; the others keep the values they had.
    EXPECT_EQ(read, (std::vector<uint8_t>{1, 0, 1, 1}));
}

// A text option not yet set carries a character XML cannot hold: it is written as the option
// without a state, so the file stays valid XML, and the earlier "&#01;" form reads the same.
TEST(COHStateCodec, UnsetTextsStayValidXml)
{
    const std::string unset = "\x01";
    PxXmlTree tree("options");
    WriteMultiLineState(tree.Root().NewChild("edit"), unset);
    WriteTextState(tree.Root().NewChild("list"), unset);
    const std::string text = tree.Text();
    EXPECT_EQ(text.find("&#"), std::string::npos) << text;
    EXPECT_EQ(text.find(unset), std::string::npos) << text;

    for (const std::string& file : {text, std::string("<options><edit><state>&#01;</state></edit>"
                                                      "<list><state>&#01;</state></list></options>")}) {
        PxXmlTree read;
        ASSERT_TRUE(read.Parse(file)) << file;
        // Both texts start as "set" so that a read which left them alone would fail the checks.
        std::string edit = "set", list = "set";
        ReadMultiLineState(read.Root().FirstChild(), edit);
        ReadTextState(read.Root().FirstChild().NextSibling(), list);
        EXPECT_EQ(edit, unset) << file;
        EXPECT_EQ(list, unset) << file;
    }
}

}  // namespace
