// "--diagnostics_tables": the registered message tables in tag order.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "QuillcRun.h"

namespace {

// Identifies one table line by its tag and number. The text is dropped, since the order depends on
// these two alone.
struct Entry {
    std::string tag;
    int number;
};

// Every line must read tag, three or more digits, ":  " and a text.
std::vector<Entry> ParseTables(const std::string& text) {
    std::vector<Entry> entries;
    const std::regex line("([A-Za-z]{2})([0-9]{3,}):  (.+)");
    for (const std::string& l : Lines(text)) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(l, m, line)) << l;
        // A failed EXPECT does not stop the loop, and a line that did not match leaves m empty.
        // Without this guard std::stoi would throw on an empty string.
        if (!m.empty())
            entries.push_back({m[1].str(), std::stoi(m[2].str())});
    }
    return entries;
}

}  // namespace

TEST(QuillcDiagnosticsTables, ToStandardOutputInTagOrderWithoutCompiling) {
    QuillcSandbox box;
    const QuillcResult r = box.Run({"--diagnostics_tables=-"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "");
    const std::vector<Entry> entries = ParseTables(r.out);
    // An empty list would pass the order loop below without a single comparison.
    ASSERT_FALSE(entries.empty());
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const Entry& a = entries[i - 1];
        const Entry& b = entries[i];
        // The order is strict, so a repeated tag and number fails too. Numbers compare as
        // integers: 1000 follows 999, though as text it would sort before it.
        EXPECT_TRUE(a.tag < b.tag || (a.tag == b.tag && a.number < b.number)) << a.tag << a.number << " " << b.tag;
    }
    for (const char* line : {"Su001:  There must be exactly one source file\n",
                             "Su007:  Unable to open the command file %sq\n",
                             "Ms002:  Diagnostic tag %sq can not have its level changed\n",
                             "Ta018:  Line Info\n",
                             "Go005:  Too low level of optimization to inline %n\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    }
    // Numbers without a text are left out.
    EXPECT_EQ(r.out.find("Og007"), std::string::npos);
    EXPECT_EQ(r.out.find("Ta019"), std::string::npos);
}

TEST(QuillcDiagnosticsTables, IntoADirectoryNamedAfterTheSource) {
    QuillcSandbox box;
    box.Write("main.c", "int x = ;\n");
    // The directory has to exist before the run: "tables" then receives a file inside it, while
    // "dump" below, which does not exist, becomes the file dump.txt.
    ASSERT_EQ(std::system(("mkdir " + box.Path("tables")).c_str()), 0);
    const QuillcResult withoutSource = box.Run({"--diagnostics_tables", "tables"});
    EXPECT_EQ(withoutSource.exitCode, 2);
    EXPECT_EQ(withoutSource.out, "");
    EXPECT_FALSE(ParseTables(box.Read("tables/diagnostics_tables.txt")).empty());

    // With a source the tables are written and the compilation goes on.
    const QuillcResult withSource = box.Run({"--diagnostics_tables=tables", "main.c"});
    // Equal contents prove something only because the first file was found non-empty above.
    EXPECT_EQ(box.Read("tables/main.txt"), box.Read("tables/diagnostics_tables.txt"));
    EXPECT_NE(withSource.out.find("Errors: "), std::string::npos);

    // A file name without extension gets ".txt".
    box.Run({"--diagnostics_tables=dump"});
    EXPECT_TRUE(box.Exists("dump.txt"));
}

TEST(QuillcDiagnosticsTables, AFileThatCannotBeWrittenIsAnError) {
    QuillcSandbox box;
    const QuillcResult r = box.Run({"--diagnostics_tables=no/such/dir/x.txt"});
    EXPECT_EQ(r.exitCode, 2);
    // The whole error stream is compared, including the line break and ten-space indent before the
    // path.
    EXPECT_EQ(r.err, "\nCommand line error: Unable to write the diagnostic tables to\n          \"no/such/dir/x.txt\": No such file or directory\n");
}
