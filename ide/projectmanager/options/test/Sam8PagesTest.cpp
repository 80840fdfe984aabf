// The SAM8 descriptor's option pages: every page an option set names is a template of the
// descriptor, every control of an option in a set is on one of the set's pages, every control
// of a page belongs to an option of each set that shows the page, and the page built from a
// template has a widget of the right kind for every value control.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "common/resources/ResDialog.h"
#include "ide/projectmanager/engine/options/COHButtonKinds.h"
#include "ide/projectmanager/engine/options/COHOptionKinds.h"
#include "ide/projectmanager/engine/options/COHRegistry.h"
#include "ide/projectmanager/engine/options/COHSettingsDescriptor.h"
#include "ide/projectmanager/options/COHDialogPage.h"
#include "ide/targetdesc/Sam8OptionSets.h"
#include "ide/targetdesc/Sam8Pages.h"

namespace {

// Checks the option declarations against the dialog templates without starting a real dialog. Each
// test fills a fresh registry through this struct, walks the general set and the four named member
// sets, and compares the control ids of the options with the templates in sam8::kPages. The first
// test works on the template data alone and compares the ids in both directions. The second builds
// real page widgets and checks their Qt class against the option kind, so it needs a running
// QApplication.
struct Declared {
    std::unique_ptr<COHRegistryI> registry = CreateOptionRegistry();
    Declared() { DeclareSam8OptionSets(*registry); }
    std::vector<const COHSettingsDescriptor*> Sets() const
    {
        // The lookups are made on the base class, and this cast is unchecked: it relies on
        // CreateOptionRegistry returning a COHRegistryBase.
        auto* base = static_cast<COHRegistryBase*>(registry.get());
        return {base->General(), base->FindMember("QUILLC"), base->FindMember("QUILLA"), base->FindMember("JOINEX"),
                base->FindMember("PACKO")};
    }
};

const std::vector<int>& ControlsOf(const COHOptionDescriptor* option)
{
    // A cast to a reference throws std::bad_cast for a descriptor of another class, so a mismatch
    // fails the test instead of yielding an empty list.
    return dynamic_cast<const COHOptionDescriptorBase&>(*option).Controls();
}

TEST(Sam8Pages, EveryOptionsControlsAreOnItsSetsPagesAndEveryControlBelongsToAnOption)
{
    Declared declared;
    for (const COHSettingsDescriptor* set : declared.Sets()) {
        ASSERT_NE(set, nullptr);
        std::map<int, std::string> onPages;  // control id -> page
        for (const std::string& name : set->Pages()) {
            const ResDialog* page = FindResDialog(sam8::kPages, name);
            ASSERT_NE(page, nullptr) << set->Name() << " names the page " << name;
            for (const ResDialogControl& control : page->controls) {
                EXPECT_NE(control.id, 0) << name;
                // emplace reports false for an id already in the map, so a duplicate is caught
                // even when its two uses are on different pages of the set.
                EXPECT_TRUE(onPages.emplace(control.id, name).second) << control.id << " twice, on " << name;
            }
        }
        std::set<int> owned;
        for (const COHOptionDescriptor* option : set->Options()) {
            for (int id : ControlsOf(option)) {
                // Zero in an option's list holds a position without naming a control, which is why
                // the templates may not use it as an id.
                if (id == 0)
                    continue;
                EXPECT_TRUE(onPages.count(id)) << set->Name() << ": control " << id << " of " << option->GetName();
                owned.insert(id);
            }
        }
        for (const auto& [id, page] : onPages)
            EXPECT_TRUE(owned.count(id)) << set->Name() << ": control " << id << " of " << page << " has no option";
    }
}

TEST(Sam8Pages, ValueControlsAreWidgetsOfTheOptionsKind)
{
    Declared declared;
    for (const COHSettingsDescriptor* set : declared.Sets()) {
        std::map<std::string, std::unique_ptr<COHDialogPage>> built;
        for (const std::string& name : set->Pages())
            built[name] = std::make_unique<COHDialogPage>(*FindResDialog(sam8::kPages, name));
        // The first page with the id wins; that is unambiguous because ids are unique within a
        // set, as the test above checks.
        auto find = [&](int id) -> QWidget* {
            for (auto& [name, page] : built) {
                if (QWidget* control = page->Control(id))
                    return control;
            }
            return nullptr;
        };
        for (const COHOptionDescriptor* option : set->Options()) {
            const std::vector<int>& controls = ControlsOf(option);
            // An option without a control for its value has no widget to compare.
            if (controls.empty() || controls[0] == 0)
                continue;
            QWidget* first = find(controls[0]);
            const std::string what = set->Name() + " " + option->GetName();
            if (dynamic_cast<const COHCheckDescriptor*>(option)) {
                EXPECT_TRUE(qobject_cast<QCheckBox*>(first)) << what;
            } else if (auto* radio = dynamic_cast<const COHRadioDescriptor*>(option)) {
                // The first StateCount() entries are the buttons in state order; entries after
                // them, such as a group box, are not looked at.
                for (int i = 0; i < radio->StateCount(); ++i)
                    EXPECT_TRUE(qobject_cast<QRadioButton*>(find(controls[size_t(i)]))) << what << " " << i;
            } else if (dynamic_cast<const COHListDescriptor*>(option) ||
                       dynamic_cast<const COHDynListDescriptor*>(option)) {
                EXPECT_TRUE(qobject_cast<QComboBox*>(first)) << what;
            } else if (dynamic_cast<const COHCheckListDescriptor*>(option)) {
                EXPECT_TRUE(qobject_cast<QListWidget*>(first)) << what;
            } else if (dynamic_cast<const COHEditDescriptor*>(option)) {
                // The label is matched by class name at run time, which needs no QLabel
                // declaration here.
                EXPECT_TRUE(qobject_cast<QLineEdit*>(first) || qobject_cast<QPlainTextEdit*>(first) ||
                            first->inherits("QLabel"))
                    << what;
            }
        }
    }
}

}  // namespace
