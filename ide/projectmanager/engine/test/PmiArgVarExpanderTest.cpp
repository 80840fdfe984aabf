/*
 * Checks the expansion of $NAME$ variables in paths and the opposite step, which rewrites a path
 * relative to a variable's folder. Map-backed expanders supply the values, and a file expander is
 * layered over one of them to add the variables of a single source file.
 */
#include <gtest/gtest.h>

#include <map>

#include "ide/projectmanager/engine/PmiFileVarExpander.h"

namespace {

class MapExpander : public PmiArgVarExpander {
public:
    // The keys include both dollar signs and match by exact case.
    explicit MapExpander(std::map<std::wstring, std::wstring> values) : values_(std::move(values)) {}
    bool ExpandVar(const std::wstring& name, std::wstring& value) override
    {
        auto it = values_.find(name);
        if (it == values_.end())
            return false;
        value = it->second;
        return true;
    }

private:
    std::map<std::wstring, std::wstring> values_;
};

TEST(PmiArgVarExpander, ExpandVars)
{
    MapExpander project({{L"$PROJ_DIR$", L"C:\\p\\app"}, {L"$OUT$", L"$PROJ_DIR$\\Debug"}, {L"$SELF$", L"<$SELF$>"}});
    PmiFileVarExpander file(L"C:\\src\\main.c", project);
    struct Case {
        const wchar_t* text;
        const wchar_t* result;  // null: fails
    };
    // A doubled dollar leaves the text after it unexpanded, and a dollar followed by a space is
    // plain text. Values are expanded again, so $OUT$ passes through $PROJ_DIR$, while $SELF$
    // contains itself and has to fail instead of recursing without end.
    const Case cases[] = {
        {L"$FILE_BNAME$.r18", L"main.r18"},
        {L"$FILE_DIR$|$FILE_FNAME$|$FILE_BPATH$|$FILE_PATH$", L"C:\\src|main.c|C:\\src\\main|C:\\src\\main.c"},
        {L"a$$PROJ_DIR$", L"a$$PROJ_DIR$"},
        {L"$ x$PROJ_DIR$", L"$ xC:\\p\\app"},
        {L"$OUT$\\obj", L"C:\\p\\app\\Debug\\obj"},
        {L"$UNKNOWN$", nullptr},
        {L"$SELF$", nullptr},
        {L"$file_path$", nullptr},
    };
    for (const Case& c : cases) {
        std::wstring out = L"untouched";
        EXPECT_EQ(PmiArgVarExpander::ExpandVars(c.text, out, file), c.result != nullptr) << c.text;
        // A failed expansion must leave the output as the caller had it.
        EXPECT_EQ(out, c.result ? c.result : L"untouched") << c.text;
    }
}

TEST(PmiArgVarExpander, RelativeForms)
{
    MapExpander dirs({{L"$PROJ_DIR$", L"C:\\p\\app"}, {L"$TOOLKIT_DIR$", L"C:\\tk\\"}});
    struct Case {
        const wchar_t* path;
        const wchar_t* result;
        int distance;
    };
    // From C:\p\app, src\a.c is at distance 2, one for each part. ..\lib\b.c is at 4 although it
    // has three parts, so the step up weighs more. Another drive leaves the path unchanged, and
    // letter case is ignored when folders are compared.
    const Case cases[] = {
        {L"C:\\p\\app\\src\\a.c", L"$PROJ_DIR$\\src\\a.c", 2},
        {L"C:\\p\\lib\\b.c", L"$PROJ_DIR$\\..\\lib\\b.c", 4},
        {L"D:\\x\\c.c", L"D:\\x\\c.c", kNotRelative},
        {L"c:\\P\\APP\\x.c", L"$PROJ_DIR$\\x.c", 1},
    };
    for (const Case& c : cases) {
        std::wstring out;
        EXPECT_EQ(MakePathRelative(L"$PROJ_DIR$", c.path, out, dirs), c.distance) << c.path;
        EXPECT_EQ(out, c.result) << c.path;
    }
    std::wstring out;
    EXPECT_EQ(MakePathRelative(L"$NOPE$", L"C:\\a.c", out, dirs), kNotRelative);
    // The nearer base wins. The toolkit folder's value ends in a backslash, yet the result has a
    // single separator after the variable.
    MakePathRelativeToEither(L"$PROJ_DIR$", L"$TOOLKIT_DIR$", L"C:\\tk\\lib\\cl.r18", out, dirs);
    EXPECT_EQ(out, L"$TOOLKIT_DIR$\\lib\\cl.r18");
    MakePathRelativeToEither(L"$PROJ_DIR$", L"$TOOLKIT_DIR$", L"C:\\p\\x.c", out, dirs);
    EXPECT_EQ(out, L"$PROJ_DIR$\\..\\x.c");
    MakePathRelativeToEither(L"$PROJ_DIR$", L"$TOOLKIT_DIR$", L"D:\\x.c", out, dirs);
    EXPECT_EQ(out, L"D:\\x.c");
}

}  // namespace
