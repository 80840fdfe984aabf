/*
 * Exercises the browse entities, the database that indexes them and the two output formats. The
 * early tests build entities by hand and file them through a fixture; later ones write small
 * sources into a temporary folder and browse them. The batch tests browse the same sources one
 * after the other and as one batch, turn both databases and all that was reported into text, and
 * require the texts to be equal. Some expected lines are then looked up in that text, so that two
 * results that are equally empty cannot pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BrowseTestFiles.h"
#include "ide/projectmanager/engine/browse/PbDatabase.h"
#include "ide/projectmanager/engine/browse/PbInfo.h"
#include "ide/projectmanager/engine/browse/PbOutputFormat.h"

namespace {

// Records each visited key and entity at the same position of two vectors, so that a test can
// check the order of a walk and pair two walks by position. The pointers are borrowed: they hold
// only while the database or some reference keeps the entities.
class Collect : public PbOperation {
public:
    void Apply(const std::string& key, PbInfo* entity) override
    {
        keys.push_back(key);
        entities.push_back(entity);
    }
    std::vector<std::string> keys;
    std::vector<PbInfo*> entities;
};

struct Fixture {
    // Must stay the first member: the initializers of the file records below call it, and members
    // are initialized in the order they are declared.
    PbDatabase database;
    const PbFileRecord* a = database.GetFile("/src/a.h");
    const PbFileRecord* b = database.GetFile("/src/b.h");
    const PbFileRecord* unitOne = database.GetFile("/src/one.c");
    const PbFileRecord* unitTwo = database.GetFile("/src/two.c");

    // Files an entity for a unit as the recorders do.
    template <typename Entity>
    Entity* File(const std::string& name, int line, PbCompositeInfo* parent, const PbFileRecord* unit,
                 const PbFileRecord* file = nullptr)
    {
        // Index may return an equal entity filed earlier instead of this one. The reference keeps
        // the new entity alive during the call and lets go of it at the end.
        PbRef<PbInfo> entity(new Entity(name, PbLocation(file != nullptr ? file : a, line, 1), parent));
        PbInfo* filed = database.Index(name, entity.get());
        // The unit goes to the entity that Index returned, so filing the same name and place for a
        // second unit only widens the units of the first entity.
        filed->AddFile(unit);
        // The cast relies on the filed entity being of the asked class. Tests that file different
        // kinds under one name therefore give them different lines.
        return static_cast<Entity*>(filed);
    }
};

TEST(PbEntity, NamesFollowScopesTemplatesAndTypedefs)
{
    PbRef<PbClassInfo> unnamed(new PbClassInfo(nullptr));
    // An unnamed class is told apart by its object's address in decimal, so the expected name has
    // to be computed from the pointer.
    const std::string address = std::to_string(reinterpret_cast<std::uintptr_t>(unnamed.get()));
    EXPECT_EQ(unnamed->FullName(), "<Unnamed " + address + ">");
    PbRef<PbNamespaceInfo> space(new PbNamespaceInfo("N", PbLocation(), nullptr));
    PbRef<PbClassInfo> inner(new PbClassInfo(space.get()));
    EXPECT_EQ(inner->FullName(), "N::<Unnamed " + std::to_string(reinterpret_cast<std::uintptr_t>(inner.get())) + ">");
    PbFileRecord file("/t.c");
    // A late name, as a typedef gives it: the base name, index name, full name and place all
    // change, while the scope prefix N stays.
    inner->Redeclare("T", PbLocation(&file, 7, 3));
    EXPECT_EQ(inner->BaseName(), "T");
    EXPECT_EQ(inner->IndexName(), "T");
    EXPECT_EQ(inner->FullName(), "N::T");
    EXPECT_EQ(inner->Line(), 7);
    EXPECT_EQ(inner->Column(), 3);

    PbRef<PbClassInfo> stack(new PbClassInfo("Stack", PbLocation(&file, 2, 8), nullptr));
    PbRef<PbFieldInfo> top(new PbFieldInfo("top", PbLocation(&file, 3, 9), stack.get()));
    // The template takes its name, place and members from the class it wraps; only its index key
    // adds the parameters.
    PbRef<PbTemplateInfo> templ(new PbTemplateInfo(stack.get(), {"P"}, nullptr));
    EXPECT_EQ(templ->Kind(), kPbClassTemplate);
    EXPECT_EQ(templ->BaseName(), "Stack");
    EXPECT_EQ(templ->IndexName(), "Stack<P>");
    EXPECT_EQ(templ->Line(), 2);
    PbItemVector members;
    EXPECT_EQ(templ->Members(&members), 1);
    EXPECT_EQ(members, PbItemVector{top.get()});
    // The arguments come out in the reverse of the order given: {"T", "U"} prints as <U, T>. An
    // empty list still prints its brackets.
    EXPECT_EQ(PbTemplateInfo(stack.get(), {"T", "U"}, nullptr).TemplateArgs(), "<U, T>");
    EXPECT_EQ(PbTemplateInfo(stack.get(), {}, nullptr).TemplateArgs(), "<>");
    PbRef<PbVariableInfo> other(new PbVariableInfo("v", PbLocation(), nullptr));
    EXPECT_EQ(PbRef<PbTemplateInfo>(new PbTemplateInfo(other.get(), {}, nullptr))->Kind(), kPbOtherTemplate);
}

TEST(PbEntity, MembersBasesAndTypes)
{
    PbFileRecord file("/t.c");
    PbRef<PbClassInfo> point(new PbClassInfo("P", PbLocation(&file, 1, 1), nullptr));
    PbRef<PbFunctionInfo> first(new PbFunctionInfo("f", PbLocation(&file, 2, 1), nullptr));
    PbRef<PbFunctionInfo> second(new PbFunctionInfo("f", PbLocation(&file, 3, 1), nullptr));
    EXPECT_EQ(first->SetParent(point.get()), first.get());
    // SetParent returns the member that the scope lists. The second f has the same name, so it is
    // not listed and the first f comes back, yet it still takes the class as its parent.
    EXPECT_EQ(second->SetParent(point.get()), first.get());
    EXPECT_EQ(second->Parent(), point.get());
    EXPECT_EQ(point->Members(nullptr), 1);
    PbRef<PbClassInfo> base(new PbClassInfo("B", PbLocation(), nullptr));
    PbRef<PbClassInfo> sameName(new PbClassInfo("B", PbLocation(), nullptr));
    point->AddBase(base.get());
    // Two distinct objects named B count as one base, although their invalid locations do not
    // compare equal.
    point->AddBase(sameName.get());
    EXPECT_EQ(point->Bases(nullptr), 1);

    PbRef<PbFieldInfo> field(new PbFieldInfo("p", PbLocation(&file, 9, 1), nullptr));
    field->SetType(point.get());
    // The three nulls must be gone after the call: the vector then holds just the members of the
    // field's type.
    PbItemVector items{nullptr, nullptr, nullptr};
    EXPECT_EQ(field->Members(&items), 1);
    EXPECT_EQ(items, PbItemVector{first.get()});
    EXPECT_EQ(field->TypeName(), "P");
    // Without a type the field has no members to give, so the call returns 0 and leaves the vector
    // as it was, with the one item from before.
    field->SetType(nullptr);
    EXPECT_EQ(field->Members(&items), 0);
    EXPECT_EQ(items.size(), 1u);
    // A parent that goes first leaves no dangling parent behind, listed or not.
    point = PbRef<PbClassInfo>();
    EXPECT_EQ(second->Parent(), nullptr);
}

TEST(PbEntity, LocationsCompareOnlyWhenValid)
{
    PbFileRecord file("/t.c");
    const PbLocation none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.Line(), -1);
    EXPECT_EQ(none.Column(), -1);
    EXPECT_EQ(none.FileName(), "");
    // An invalid location does not even equal itself, so two entities without a place cannot pass
    // for the same one by location.
    EXPECT_FALSE(none == none);
    EXPECT_TRUE(PbLocation(&file, 1, 2) == PbLocation(&file, 1, 2));
    EXPECT_TRUE(PbLocation(&file, 1, 2) < PbLocation(&file, 1, 3));
    // Ordering has no sensible answer for an invalid side and throws. The cast to void only marks
    // the result as unused.
    EXPECT_THROW((void)(none < PbLocation(&file, 1, 2)), std::logic_error);
}

TEST(PbDatabase, FilesFindsAndRefilesByLocation)
{
    Fixture f;
    Collect none;
    EXPECT_EQ(f.database.Find("x", none), 0);
    EXPECT_TRUE(none.keys.empty());
    auto* older = f.File<PbVariableInfo>("x", 1, nullptr, f.unitOne);
    auto* newer = f.File<PbVariableInfo>("x", 2, nullptr, f.unitOne);
    Collect found;
    EXPECT_EQ(f.database.Find("x", found), 2);
    EXPECT_EQ(found.entities, (std::vector<PbInfo*>{newer, older}));

    auto* s = f.File<PbClassInfo>("S", 5, nullptr, f.unitOne);
    // A second S at the same file, line and column, this time with a member. Index keeps the S
    // filed first and moves the member over to it, so this object ends up empty.
    PbRef<PbClassInfo> again(new PbClassInfo("S", PbLocation(f.a, 5, 1), nullptr));
    PbRef<PbFieldInfo> member(new PbFieldInfo("m", PbLocation(f.a, 6, 1), again.get()));
    EXPECT_EQ(f.database.Index("S", again.get()), s);
    EXPECT_TRUE(s->HasMember(member.get()));
    EXPECT_EQ(member->Parent(), s);
    EXPECT_EQ(again->Members(nullptr), 0);
    // Two x and one S: the member m was moved along with its class but not filed under a key of
    // its own.
    EXPECT_EQ(f.database.Count(), 3);

    // An empty key and a null entity are both refused before anything is filed, so the count stays
    // at 3.
    EXPECT_THROW(f.database.Index("", s), std::logic_error);
    EXPECT_THROW(f.database.Index("k", nullptr), std::logic_error);
    EXPECT_EQ(f.database.Count(), 3);
}

TEST(PbDatabase, PurgeKeepsWhatOtherUnitsStillHold)
{
    Fixture f;
    auto* shared = f.File<PbClassInfo>("S", 1, nullptr, f.unitOne);
    auto* field = f.File<PbFieldInfo>("m", 2, shared, f.unitOne);
    // The same places again for the second unit: no new entities appear, and S and m are now known
    // in both units.
    f.File<PbClassInfo>("S", 1, nullptr, f.unitTwo);
    f.File<PbFieldInfo>("m", 2, shared, f.unitTwo);
    auto* own = f.File<PbVariableInfo>("mine", 1, nullptr, f.unitOne, f.b);
    // Holds the object beyond the purge, which shows that leaving the index does not wait for the
    // object's end: "mine" is missing from the walk although it still exists.
    PbRef<PbInfo> hold(own);
    f.database.Purge(f.unitOne);
    Collect rest;
    f.database.ForEach(rest);
    EXPECT_EQ(rest.keys, (std::vector<std::string>{"S", "m"}));
    EXPECT_TRUE(shared->HasMember(field));
    EXPECT_TRUE(shared->IsInFile(f.unitTwo));
    // The declaring file counts as well as the units, so S is still found in a.h, while the purged
    // unit is gone from it.
    EXPECT_TRUE(shared->IsInFile(f.a));
    EXPECT_FALSE(shared->IsInFile(f.unitOne));
}

TEST(PbDatabase, ListsByKindAndResolvesScopes)
{
    Fixture f;
    auto* a = f.File<PbNamespaceInfo>("A", 1, nullptr, f.unitOne);
    auto* b = f.File<PbClassInfo>("B", 2, a, f.unitOne);
    f.File<PbTypedefInfo>("A", 3, nullptr, f.unitOne);
    f.File<PbVariableInfo>("B", 4, nullptr, f.unitOne);
    Collect all;
    // With every bit set the listing has to visit the whole index; with the empty set it visits
    // nothing and returns 0.
    EXPECT_EQ(f.database.List(PbKindSet().set(), all), f.database.Count());
    Collect nothing;
    EXPECT_EQ(f.database.List(PbKindSet(), nothing), 0);
    EXPECT_TRUE(nothing.keys.empty());
    Collect classes;
    // The set has one bit for each kind number, so this picks class B and passes over the variable
    // of the same name.
    EXPECT_EQ(f.database.List(PbKindSet(1u << kPbClass), classes), 1);

    // Both names are ambiguous at first sight: A is also a typedef and B also a variable.
    // Resolving a path takes the namespace and then the class inside it.
    EXPECT_EQ(f.database.Resolve({"A", "B"}, nullptr), b);
    EXPECT_EQ(f.database.Resolve({"B"}, b), b);
    // From the global scope only the variable B is in reach, and a variable is no scope, so the
    // result is null.
    EXPECT_EQ(f.database.Resolve({"B"}, nullptr), nullptr);
    // A component that is not found starts the next one again at the global scope.
    EXPECT_EQ(f.database.Resolve({"Missing", "A"}, b), a);
    EXPECT_EQ(f.database.FindScope("B", a), b);
    EXPECT_THROW(f.database.Resolve({}, nullptr), std::runtime_error);
}

TEST(PbDatabase, AKindOutsideTheSetFailsTheFilter)
{
    struct Odd : PbMacroInfo {
        Odd() : PbMacroInfo("odd", PbLocation()) {}
        // The kind numbers end at 13, so 14 asks the kind set for a position it does not have.
        int Kind() const override { return 14; }
    };
    PbDatabase database;
    PbRef<PbInfo> odd(new Odd);
    database.Index("odd", odd.get());
    Collect collect;
    // List has to throw: if it returns, FAIL ends the test. The handler also compares the message
    // word for word, so the exception type alone is not enough.
    try {
        database.List(PbKindSet().set(), collect);
        FAIL() << "no error";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid bitset<N> position");
    }
}

TEST(PbDatabase, FileRecordsMeetOnlyForOneFile)
{
    BrowseTestFiles files;
    // Two names that differ only in case, both on disk, must get two records. This needs a file
    // system that keeps case apart; otherwise the second write would land in the first file.
    const std::string lower = files.Write("xt_dscp.h", "");
    const std::string upper = files.Write("xt_DSCP.h", "");
    PbDatabase database;
    EXPECT_NE(database.GetFile(lower), database.GetFile(upper));
    EXPECT_EQ(database.GetFile(lower)->Path(), lower);
    const std::string only = files.Write("dir/only.h", "");
    const PbFileRecord* first = database.GetFile(only);
    // Only one spelling exists on disk here, so a path with a detour and other case leads to the
    // same record, which keeps the path it was first asked with.
    EXPECT_EQ(database.GetFile(files.Path("dir/../dir/ONLY.H")), first);
    EXPECT_EQ(first->Path(), only);
    // Unlike GetFile, the lookup gives null for a file that has no record.
    EXPECT_EQ(database.FindFile(files.Path("none.h")), nullptr);
}

TEST(PbDatabase, APublishedCopySharesNothingWithTheWorkingDatabase)
{
    BrowseTestFiles files;
    files.Write("s.h", "struct S { int a; struct S *next; };\n");
    const std::string one = files.Write("one.c", "#include \"s.h\"\nstruct S origin;\n");
    PbDatabase working;
    working.Browse(one, nullptr, {}, {});
    const PbDatabase published(working);
    Collect copied;
    published.ForEach(copied);
    Collect original;
    working.ForEach(original);
    // Has to hold before the loop, which walks both results with one index.
    ASSERT_EQ(copied.keys, original.keys);
    for (size_t i = 0; i < copied.entities.size(); ++i) {
        // Different objects with equal texts at each position: the copy has entities of its own
        // instead of sharing those of the working database.
        EXPECT_NE(copied.entities[i], original.entities[i]);
        EXPECT_EQ(copied.entities[i]->FullName(), original.entities[i]->FullName());
        EXPECT_EQ(copied.entities[i]->File(), original.entities[i]->File());
        EXPECT_EQ(copied.entities[i]->TypeName(), original.entities[i]->TypeName());
    }
    Collect s;
    published.Find("S", s);
    ASSERT_EQ(s.entities.size(), 1u);
    PbItemVector members;
    ASSERT_EQ(s.entities[0]->Members(&members), 2);
    // Links inside the copy must stay inside it: the copied member names the copied S as its
    // scope, not the original.
    EXPECT_EQ(static_cast<PbInfo*>(static_cast<PbEntityInfo*>(dynamic_cast<PbInfo*>(members[0])))->Parent(),
              s.entities[0]);
    // The working database goes on; the copy keeps what it had.
    working.Browse(files.Write("one.c", "int other;\n"), nullptr, {}, {});
    Collect after;
    published.ForEach(after);
    EXPECT_EQ(after.keys, copied.keys);
}

// Everything a browse run passes on, in order: include files, diagnostics, failures.
struct Told : PbIncludeObserver {
    void IncludeFile(const std::string& path) override
    {
        // Only the file name is kept, so the lines do not depend on the temporary folder. For a
        // path without a slash, npos + 1 wraps to 0 and the whole path stays.
        lines.push_back("include " + path.substr(path.rfind('/') + 1));
    }
    std::vector<std::string> lines;
};

// Renders the whole database as one XML text, so that two databases can be compared as strings.
std::string Listing(const PbDatabase& database)
{
    std::ostringstream out;
    {
        // The inner block ends the format and its adapter before the text is read, and Close comes
        // after the last entity has been added.
        PbXmlFormat format(out);
        PbOutputFormat::AddItem add(format);
        database.List(PbKindSet().set(), add);
        format.Close();
    }
    return out.str();
}

TEST(PbDatabase, ScanningAheadOnThreadsLeavesWhatTheRunsOneAfterTheOtherLeave)
{
    BrowseTestFiles files;
    // Includes itself without a guard and ends with a stray #endif, which brings out repeated
    // include reports and diagnostics.
    files.Write("s.h", "#define LIMIT 3\nstruct S { int a; };\n#include \"s.h\"\n#endif\n");
    files.Write("t.h", "typedef struct S S_T;\n#ifndef T_H\n#define T_H\nint t;\n#endif\n");
    // The third source is not written, so its run fails in the middle. The runs after it must
    // still happen, and the failure must carry position 2.
    const std::vector<std::string> sources = {
        files.Write("one.c", "#include \"s.h\"\n#include \"t.h\"\nstruct S origin;\nint f(void) { return LIMIT; }\n"),
        files.Write("two.c", "#include \"t.h\"\n#include \"t.h\"\nS_T second;\nint broken( {\n"),
        files.Path("gone.c"),
        files.Write("three.c", "#define E()\nint x E();\n#define (y)\nenum { A, B } three;\n"),
    };
    const std::vector<std::string> options = {"-D", "N=2", "-I", files.Path("")};
    // Browses all sources into a fresh database, as a batch or one by one, and returns it together
    // with everything that was told on the way.
    const auto browse = [&](bool ahead, std::vector<std::string>& told) {
        auto database = std::make_unique<PbDatabase>();
        database->SetDiagnosticHook([&](const std::string& text) { told.push_back("diagnostic " + text); });
        Told observer;
        // Shared by both ways, so that a failure gives the same line whether the batch reports it
        // or the loop below catches it.
        const auto failed = [&](size_t source, const std::exception& error) {
            observer.lines.push_back("failed " + std::to_string(source) + " " + error.what());
        };
        if (ahead) {
            database->BrowseAll(sources, &observer, {{"M", "1"}}, options, 3, failed);
        } else {
            for (size_t source = 0; source < sources.size(); ++source) {
                // Each run is guarded on its own: one that throws is noted, and the loop goes on
                // with the next source, as the batch does.
                try {
                    database->Browse(sources[source], &observer, {{"M", "1"}}, options);
                } catch (const std::exception& error) {
                    failed(source, error);
                }
            }
        }
        // The observer's lines follow all the diagnostics. The order within each of the two is
        // therefore compared, but not how they mix.
        told.insert(told.end(), observer.lines.begin(), observer.lines.end());
        return database;
    };
    // Declared before the databases because their diagnostic hooks hold references to these
    // vectors, which must therefore live longer.
    std::vector<std::string> oneByOne, ahead;
    const auto first = browse(false, oneByOne);
    const auto second = browse(true, ahead);
    EXPECT_EQ(Listing(*second), Listing(*first));
    // Two empty databases would also compare equal, so this and the counts below make sure there
    // was something to compare.
    EXPECT_GT(first->Count(), 5);
    EXPECT_EQ(ahead, oneByOne);
    const auto told = [&](const std::string& start) {
        // With position 0, rfind can match only at the start of a line, so this counts the lines
        // that begin with the given text.
        return std::count_if(oneByOne.begin(), oneByOne.end(),
                             [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    EXPECT_GT(told("include s.h"), 1);
    EXPECT_GT(told("diagnostic"), 1);
    // Options that fail fail every run, as they do one by one.
    std::vector<std::string> messages;
    PbDatabase database;
    // The option -I lacks its folder, so the list ends too early. All four sources, the one that
    // does not exist included, give this same message.
    database.BrowseAll(sources, nullptr, {}, {"-I"}, 2,
                       [&](size_t source, const std::exception& error) { messages.push_back(error.what()); });
    EXPECT_EQ(messages, std::vector<std::string>(sources.size(), "Unexpected end of options list!"));
}

// Every index entry with what the listing does not show: the units it is known in, its type,
// its members in order and its bases (unnamed scopes without their addresses).
std::string Everything(const PbDatabase& database, const std::vector<std::string>& units)
{
    Collect all;
    database.ForEach(all);
    std::vector<const PbFileRecord*> records;
    // The records keep the positions of the units. A source without a record gives null, which the
    // loop over the units skips.
    for (const std::string& unit : units)
        records.push_back(database.FindFile(PbDatabase::FullPath(unit)));
    const auto named = [](const PmBrowseItem* item) {
        std::string name = item->FullName();
        // Addresses differ from one database to the next and would spoil the comparison. The erase
        // starts at the blank after the word: "<Unnamed 123>::x" becomes "<Unnamed>::x". That no
        // longer matches the search text with its blank, so the loop ends once all are cut.
        for (size_t at; (at = name.find("<Unnamed ")) != std::string::npos;)
            name.erase(at + 8, name.find('>', at) - at - 8);
        return name;
    };
    std::ostringstream out;
    for (size_t i = 0; i < all.keys.size(); ++i) {
        const PbInfo* entity = all.entities[i];
        out << all.keys[i] << " " << entity->Kind() << " " << named(entity) << " @" << entity->Line() << ":"
            << entity->Column() << " type " << entity->TypeName() << " units";
        // Units are printed as positions in the given list. A source listed twice has one record,
        // so both of its positions appear.
        for (size_t unit = 0; unit < records.size(); ++unit)
            if (records[unit] != nullptr && entity->IsInFile(records[unit]))
                out << " " << unit;
        PbItemVector items;
        entity->Members(&items);
        out << " members";
        for (const PmBrowseItem* member : items)
            out << " " << named(member);
        // Uses the vector of the members again and relies on the call replacing its content;
        // otherwise the members would be printed a second time as bases.
        entity->Bases(&items);
        out << " bases";
        for (const PmBrowseItem* base : items)
            out << " " << named(base);
        out << "\n";
    }
    return out.str();
}

// The sources browsed one after the other and as one batch scanned ahead on two threads:
// everything in the database, the listing, and what each told the observer and the diagnostic
// hook, in order.
struct BothWays {
    std::string oneByOne, batch, oneByOneListing, batchListing;
    std::vector<std::string> oneByOneTold, batchTold;
};

// Runs the sources through two databases, each with its own observer, and compares nothing itself.
// Zero threads stands for the plain loop of single runs. Only text is returned, because each
// database ends with its run and pointers into it would not outlive it.
BothWays BrowseBothWays(const std::vector<std::string>& sources, const std::vector<std::string>& options)
{
    const auto browse = [&](int threads, std::vector<std::string>& told, std::string& listing) {
        PbDatabase database;
        database.SetDiagnosticHook([&](const std::string& text) { told.push_back("diagnostic " + text); });
        Told observer;
        const auto failed = [&](size_t source, const std::exception& error) {
            observer.lines.push_back("failed " + std::to_string(source) + " " + error.what());
        };
        if (threads > 0) {
            // The batch reports its failures through the callback with the source's position, so
            // no exception for a single source is caught here.
            database.BrowseAll(sources, &observer, {}, options, threads, failed);
        } else {
            for (size_t source = 0; source < sources.size(); ++source) {
                try {
                    database.Browse(sources[source], &observer, {}, options);
                } catch (const std::exception& error) {
                    failed(source, error);
                }
            }
        }
        told.insert(told.end(), observer.lines.begin(), observer.lines.end());
        listing = Listing(database);
        return Everything(database, sources);
    };
    BothWays both;
    both.oneByOne = browse(0, both.oneByOneTold, both.oneByOneListing);
    both.batch = browse(2, both.batchTold, both.batchListing);
    return both;
}

// The tokens between two include ends that a unit parses as an earlier unit did are filed once
// and joined by the later units; where the tokens differ (a macro, a header included inside a
// structure, a header met twice, a unit browsed again) the batch parses as the runs one after
// the other do, and leaves exactly what they leave; a syntax error in tokens parsed alike is
// reported again for each unit.
TEST(PbDatabase, ABatchJoinsWhatAHeaderParsedAlikeFiledAndLeavesWhatTheRunsLeave)
{
    BrowseTestFiles files;
    // The enumerator E2 takes its value from the macro G, and T gets its name only after the body
    // of its structure has been parsed.
    files.Write("g.h", "#ifndef G_H\n#define G_H\n#define G 1\nstruct S { int a; int b; };\n"
                       "typedef struct { int x; struct { int deep; } inner; } T, *PT;\nenum E { E1, E2 = G };\n"
                       "int gv, gf(int);\nstruct S *last_s;\nunion U { long l; } u;\n#endif\n");
    // VARIANT decides about a variable and also about a field within V. Only two.c defines it, so
    // its tokens for this header differ from those of the other units.
    files.Write("v.h", "#ifdef VARIANT\nint v_on;\n#else\nint v_off;\n#endif\n"
                       "struct V { int common;\n#ifdef VARIANT\n int extra;\n#endif\n};\n");
    files.Write("n.h", "#include \"g.h\"\nint n_after;\n#include \"v.h\"\nT n_t;\n");
    // The same tokens in two places: three.c includes them inside struct W, where they declare a
    // field, and five.c at file level, where they declare a variable.
    files.Write("fields.h", "int inside;\n");
    files.Write("bad.h", "int broken( ;\nint after_bad;\n");
    // Has no guard, so the common body below declares the same static variable and typedef twice
    // at the same places within one unit.
    files.Write("twice.h", "static int twice;\ntypedef struct { int t; } TT;\n");
    files.Write("empty.h", "");
    // Still recovering from its error at its end: what follows is not parsed from the state after
    // an include end.
    files.Write("badend.h", "int good_end;\nint broken_end( ;\n");
    // Shared by one.c, four.c and five.c. Near its end n.h brings g.h and v.h a second time: g.h
    // is then empty behind its guard, while v.h is declared again.
    const std::string body = "#include \"g.h\"\n#include \"v.h\"\n#include \"twice.h\"\n#include \"twice.h\"\n"
                             "#include \"empty.h\"\n#include \"badend.h\"\n#include \"n.h\"\nint here;\n";
    // The fifth entry is one.c once more, a unit browsed again within the same batch. The source
    // five.c first declares an S of its own, at another place than the one in g.h.
    const std::vector<std::string> sources = {
        files.Write("one.c", body + "int one;\n"),
        files.Write("two.c", "#define VARIANT\n#include \"n.h\"\n#include \"v.h\"\n#include \"bad.h\"\nint two;\n"),
        files.Write("three.c", "#include \"n.h\"\n#include \"bad.h\"\nstruct W {\n#include \"fields.h\"\n};\n"
                               "#include \"v.h\"\nint three;\n"),
        files.Write("four.c", body + "int four;\n"),
        files.Path("one.c"),
        files.Write("five.c", "struct S { int a; int b; };\n#include \"g.h\"\n#include \"fields.h\"\n" + body),
        files.Write("six.c", "#include \"n.h\"\n#include \"bad.h\"\n#include \"v.h\"\n#include \"g.h\"\n"),
    };
    const BothWays both = BrowseBothWays(sources, {"-I", files.Path("")});
    EXPECT_EQ(both.batch, both.oneByOne);
    EXPECT_EQ(both.batchListing, both.oneByOneListing);
    EXPECT_EQ(both.batchTold, both.oneByOneTold);
    // What the checks above compare: headers known in several units, fields, typedefs of
    // unnamed structures, the variants of one header, a syntax error in four units.
    for (const char* line :
         {"a 7 S::a @4:16 type  units 0 1 2 3 4 5 6 members bases\n",
          "<unnamed> 2 <unnamed> @5:9 type  units 0 1 2 3 4 5 6 members <unnamed>::x "
          "<unnamed>::<unnamed> <unnamed>::inner bases\n",
          "v_on 10 v_on @2:5 type  units 1 members bases\n", "extra 7 W::V::extra @8:6 type  units 1 members bases\n",
          "twice 10 twice @1:12 type  units 0 3 4 5 members bases\n"})
        EXPECT_NE(both.oneByOne.find(line), std::string::npos) << line << both.oneByOne;
    // Counts whole lines, not beginnings. The header bad.h is in three runs (two.c, three.c,
    // six.c) and badend.h in the four runs of the common body, so an error reported only for the
    // first unit that meets it would fall short.
    EXPECT_GT(std::count(both.oneByOneTold.begin(), both.oneByOneTold.end(), "diagnostic syntax error"), 3);
}

// An include file scanned alike before is taken from the earlier scan only while every macro
// its scan asked about has the same definition; what it defines and undefines, the files it
// includes, its limits and its unbalanced conditionals come out as a scan of its own gives them.
// A function body is passed over up to its closing brace unless it holds what no body takes.
TEST(PbDatabase, ABatchTakesAnIncludeFileScannedAlikeAndLeavesWhatTheRunsLeave)
{
    BrowseTestFiles files;
    // What this header yields depends on WIDE, LIMIT and TEMP, which the sources below set
    // differently. MAKE(cfg) pastes its tokens together to "int made_cfg;".
    files.Write("cfg.h",
                "#ifdef WIDE\ntypedef long word_t;\n#else\ntypedef short word_t;\n#endif\n"
                "#ifndef LIMIT\n#define LIMIT 10\n#endif\nint limits[LIMIT];\n#define MAKE(n) int made_ ## n;\n"
                "MAKE(cfg)\n#if defined(TEMP) && TEMP > 1\nint temp_big;\n#endif\n");
    // Includes cfg.h before setting TEMP to 2 and LIMIT to 99, so a cfg.h met later in the same
    // unit is scanned under other macros. In b.c that second pass finds TEMP > 1 and declares
    // temp_big, which the first pass did not.
    files.Write("guard.h", "#ifndef GUARD_H\n#define GUARD_H\n#include \"cfg.h\"\nstruct g { word_t w; };\n"
                           "#undef TEMP\n#define TEMP 2\n#define LIMIT 99\n#endif\nint guarded_after;\n");
    // Conditionals may cross the border of a file. The #if left open here is closed by c.c; the
    // one that close.h ends is opened by d.c and j.c. In f.c nothing is open, which gives the
    // message about the unmatched #endif.
    files.Write("open.h", "#if 1\nint open_if;\n");
    files.Write("close.h", "int before_close;\n#endif\nint after_close;\n");
    // Without a guard it includes itself until the nesting limit stops it, which is reported as a
    // diagnostic.
    files.Write("self.h", "int self;\n#include \"self.h\"\n");
    files.Write("inbody.h", "return 1;\n");
    // Three kinds of function body: one with a nested block and a macro, one with a stray @, and
    // one whose return statement comes from another file.
    files.Write("body.h", "static int f(void) { int x = 1; { x = LIMIT; } return x; }\nstatic int at(void) { @ }\n"
                          "static int h(void) {\n#include \"inbody.h\"\n}\nint after_bodies;\n");
    files.Write("bad.h", "int broken( ;\nint after_bad;\n");
    // Ends in the middle of an #include directive, without a newline. In h.c and i.c the quoted
    // name follows on the includer's next line, and the two texts are alike so that the second
    // meets a file scanned just before.
    files.Write("tail.h", "int tail;\n#include");
    files.Write("first.h", "int first;\n");
    // INNER is defined only under X, but the tokens left over are "int m;" either way. The tokens
    // alone therefore do not show that k.c defines one macro more than l.c.
    files.Write("m.h", "#ifdef X\n#define INNER 1\n#endif\nint m;\n");
    // The second guard.h finds GUARD_H defined and yields only guarded_after. Both a.c and e.c
    // have this text, so e.c meets each header under the same macros as a.c did.
    const std::string first = "#include \"guard.h\"\n#include \"guard.h\"\n#include \"body.h\"\nint a;\n";
    const std::vector<std::string> sources = {
        files.Write("a.c", first),
        files.Write("b.c", "#define WIDE\n#include \"guard.h\"\n#include \"cfg.h\"\n#include \"body.h\"\n"),
        files.Write("c.c",
                    "#define LIMIT 3\n#define TEMP 1\n#include \"guard.h\"\n#include \"open.h\"\nint c;\n#endif\n"
                    "#include \"body.h\"\nint c_last = TEMP;\n"),
        files.Write("d.c", "#if 1\n#include \"close.h\"\nint d;\n#include \"self.h\"\n#include \"guard.h\"\n"
                           "#include \"body.h\"\n"),
        files.Write("e.c", first),
        files.Write("f.c", "#include \"bad.h\"\n#include \"bad.h\"\n#include \"guard.h\"\n#include \"cfg.h\"\n"
                           "#include \"close.h\"\n"),
        files.Write("g.c", "#define TEMP 5\n#include \"cfg.h\"\nint g(void) { return 0; }\n"),
        files.Write("h.c", "#include \"tail.h\"\n\"inbody.h\"\nint after_tail;\n"),
        files.Write("i.c", "#include \"tail.h\"\n\"inbody.h\"\nint after_tail;\n"),
        files.Write("j.c", "#if 1\n#include \"close.h\"\nint j;\n"),
        // The same tokens after an include end, but a macro defined on the way in one unit only.
        files.Write("k.c", "#define X\n#include \"first.h\"\n#include \"m.h\"\n"),
        files.Write("l.c", "#include \"first.h\"\n#include \"m.h\"\n"),
    };
    const BothWays both = BrowseBothWays(sources, {"-I", files.Path("")});
    EXPECT_EQ(both.batch, both.oneByOne);
    EXPECT_EQ(both.batchListing, both.oneByOneListing);
    EXPECT_EQ(both.batchTold, both.oneByOneTold);
    for (const char* line : {"word_t 5 word_t @2:14 type  units 1 members bases\n",
                             "word_t 5 word_t @4:15 type  units 0 2 3 4 5 6 members bases\n",
                             "temp_big 10 temp_big @13:5 type  units 1 5 6 members bases\n",
                             "f 6 f(void) @1:12 type  units 0 1 2 3 4 members bases\n",
                             "INNER 11 INNER @2:9 type  units 10 members bases\n"})
        EXPECT_NE(both.oneByOne.find(line), std::string::npos) << line << both.oneByOne;
    const auto told = [&](const std::string& start) {
        return std::count_if(both.oneByOneTold.begin(), both.oneByOneTold.end(),
                             [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    EXPECT_GT(told("diagnostic Include files nested more than 200 levels deep"), 0);
    EXPECT_GT(told("diagnostic #endif has no matching"), 0);
    EXPECT_GT(told("diagnostic syntax error"), 4);
}

// Runs started on one database from several threads at once take turns: each has its own
// scanner and parse state, and the database ends as the same runs one after the other leave it.
TEST(PbDatabase, RunsStartedTogetherOnOneDatabaseTakeTurns)
{
    BrowseTestFiles files;
    files.Write("shared.h", "#define SHARED 1\nstruct shared { int field; };\n");
    std::vector<std::string> sources;
    // Eight units share one header and each adds names of its own, so the runs meet in some
    // entities and differ in the rest.
    for (int i = 0; i < 8; ++i) {
        const std::string name = "unit" + std::to_string(i);
        sources.push_back(files.Write(name + ".c", "#include \"shared.h\"\nint " + name +
                                                       "(void) { return SHARED; }\n"
                                                       "struct " +
                                                       name + "_s { int member_" + name + "; } " + name + "_v;\n"));
    }
    const std::vector<std::string> options = {"-I", files.Path("")};
    PbDatabase oneByOne;
    // In the second and third round each unit is browsed over what it has already filed, so the
    // repeated runs are compared too.
    for (int round = 0; round < 3; ++round)
        for (const std::string& source : sources)
            oneByOne.Browse(source, nullptr, {}, options);
    PbDatabase together;
    std::vector<std::thread> threads;
    for (const std::string& source : sources)
        threads.emplace_back([&, source] {
            for (int round = 0; round < 3; ++round)
                together.Browse(source, nullptr, {}, options);
        });
    for (std::thread& thread : threads)
        thread.join();
    // The order in which the threads get their turns is not fixed, so the compared text must not
    // depend on which unit came first. The joins above have to come before it, since a walk during
    // a run would see a changing database.
    EXPECT_EQ(Everything(together, sources), Everything(oneByOne, sources));
    EXPECT_EQ(Listing(together), Listing(oneByOne));
}

TEST(PbOutputFormat, TextLinesAreSortedByFileLineColumnAndText)
{
    std::ostringstream out;
    PbTextFormat text(out);
    // One path has a backslash and the other a slash; in the output only the part after the last
    // separator of either kind is left.
    PbFileRecord x("b\\x.h");
    PbFileRecord y("a/y.h");
    PbRef<PbClassInfo> point(new PbClassInfo("Point", PbLocation(&x, 12, 8), nullptr));
    // Has the same file, line and column as Point, so the text decides the order: "Here is class"
    // comes before "Here is field".
    PbRef<PbFieldInfo> field(new PbFieldInfo("px", PbLocation(&x, 12, 8), point.get()));
    PbRef<PbVariableInfo> early(new PbVariableInfo("v", PbLocation(&x, 2, 1), nullptr));
    PbRef<PbVariableInfo> other(new PbVariableInfo("w", PbLocation(&y, 1, 1), nullptr));
    // With no location this prints an empty file name and -1:-1, which sorts before all the
    // others.
    PbRef<PbClassInfo> blank(new PbClassInfo("", PbLocation(), nullptr));
    for (PbInfo* entity : std::vector<PbInfo*>{point.get(), field.get(), early.get(), other.get(), blank.get()})
        entity->Output(&text);
    // Added last but printed second, so lines cannot go out as they come: they are sorted as a
    // whole. Line numbers compare as numbers, which puts 2 before 12.
    text.AddMessage("C:\\src\\a.c", 3, 4, "a message");
    text.Close();
    EXPECT_EQ(out.str(), ":-1:-1: Here is class ''\n"
                         "a.c:3:4: a message\n"
                         "x.h:2:1: Here is variable 'v'\n"
                         "x.h:12:8: Here is class 'Point'\n"
                         "x.h:12:8: Here is field 'px'\n"
                         "y.h:1:1: Here is variable 'w'\n");
    // An item that was given no name shows as <Unnamed>, unlike the class above, whose empty name
    // prints as ''.
    PbOutputItem nameless(kPbOtherTemplate);
    nameless.SendTo(&text);
    std::ostringstream again;
    PbTextFormat second(again);
    nameless.SendTo(&second);
    second.Close();
    EXPECT_EQ(again.str(), ":-1:-1: Here is unknown item '<Unnamed>'\n");
}

TEST(PbOutputFormat, XmlElementsKeepTheOrderOfTheCalls)
{
    std::ostringstream out;
    PbXmlFormat xml(out);
    PbFileRecord file("/src/n.h");
    PbRef<PbNamespaceInfo> space(new PbNamespaceInfo("N", PbLocation(&file, 1, 11), nullptr));
    PbRef<PbVariableInfo> v(new PbVariableInfo("v", PbLocation(&file, 2, 5), space.get()));
    PbRef<PbFunctionInfo> f(new PbFunctionInfo("f", PbLocation(), nullptr));
    // Wraps a function without a location. The kind of the wrapped entity chooses the element, so
    // this one must not come out as a plain function.
    PbRef<PbTemplateInfo> t(new PbTemplateInfo(f.get(), {"T"}, nullptr));
    v->Output(&xml);
    t->Output(&xml);
    xml.AddMessage("/src/n.h", 3, 1, "note");
    xml.Close();
    // The checks compare positions in the text and not the whole text, which fixes the order of
    // the elements but leaves the layout free.
    const std::string text = out.str();
    const size_t variable = text.find("<variable>");
    const size_t name = text.find("<name>v</name>");
    const size_t parent = text.find("<parent>N</parent>");
    // The element name has to match what the format writes letter for letter.
    const size_t function = text.find("<templatFunction>");
    const size_t message = text.find("<message>");
    ASSERT_NE(variable, std::string::npos) << text;
    ASSERT_NE(function, std::string::npos) << text;
    ASSERT_NE(message, std::string::npos) << text;
    // The name and the parent need no check for npos of their own: npos is the largest size_t, so
    // a missing one fails as the left side of the next comparison.
    EXPECT_LT(variable, name);
    EXPECT_LT(name, parent);
    EXPECT_LT(parent, function);
    EXPECT_LT(function, message);
    EXPECT_NE(text.find("<line>-1</line>"), std::string::npos) << text;
    EXPECT_NE(text.find("<text>note</text>"), std::string::npos) << text;
    EXPECT_NE(text.find("<browseInfo>"), std::string::npos) << text;
    EXPECT_EQ(PbXmlFormat::ElementName(kPbOtherTemplate), "unknown");
    EXPECT_EQ(PbXmlFormat::ElementName(kPbEnumConstant), "enumerationConstant");
    EXPECT_EQ(PbTextFormat::KindWord(kPbFunction), "(member) function");
    EXPECT_EQ(FileNamePart("D:\\a.c"), "a.c");
}

}  // namespace
