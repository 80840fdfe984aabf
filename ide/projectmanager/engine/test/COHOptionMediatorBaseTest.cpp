/*
 * Checks how an option mediator looks up options in the settings added to it and what a copy of it
 * shares. The small classes stand in for the project, the linker settings and an option container,
 * returning fixed strings or map entries. Lookups go by descriptor to the added settings, while
 * the path and linker queries are answered by the holder and the general settings.
 */
#include <gtest/gtest.h>

#include <map>

#include "ide/projectmanager/engine/COHOptionMediatorBase.h"
#include "ide/projectmanager/engine/options/COHDeclarators.h"

namespace {

class Holder : public COHSettingsHolder {
public:
    std::string GetProjectName() const override { return "app"; }
    std::string GetProjectPath() const override { return "\\p\\app"; }
    std::string GetInputPath() const override { return "\\p\\app\\a.s"; }
    std::string GetOutputPath() const override { return "\\p\\app\\Debug\\Obj\\a.r18"; }
};

class General : public COHGeneralSettings {
public:
    std::string GetLinkerCategory() const override { return "JOINEX"; }
    // The path is built from the holder it is given, so the expected file name also proves that
    // the mediator passes its own holder on.
    std::string GetLinkerOutputFile(const COHSettingsHolder& holder) const override { return holder.GetProjectPath() + "\\app.d18"; }
};

// Serves as both the settings and their container. Options are keyed by the descriptor's address,
// and the map owns them.
class Settings : public COHSettings, public COHOptionContainer {
public:
    COHOptionContainer& GetOptionContainer() override { return *this; }
    COHOption* FindOption(const COHOptionDescriptor* descriptor) const override
    {
        auto it = options.find(descriptor);
        return it == options.end() ? nullptr : it->second.get();
    }
    std::map<const COHOptionDescriptor*, std::unique_ptr<COHOption>> options;
};

class Mediator : public COHOptionMediatorBase {
public:
    using COHOptionMediatorBase::COHOptionMediatorBase;
    COHOption* GetOption(const COHOptionDescriptor* descriptor) override { return FindOption(descriptor); }
};

TEST(COHOptionMediatorBase, FirstAddedSettingsWinAndCopiesShareThem)
{
    COHConf::Check check("Check", 0, 1, COHSwitch("-c"), uint8_t(0));
    Holder holder;
    General general;
    Mediator mediator(general, holder);
    EXPECT_EQ(mediator.FindOption(check.Descriptor()), nullptr);

    Settings first;
    Settings second;
    first.options[check.Descriptor()].reset(check.Descriptor()->NewOption(false));
    // Both settings hold a separate option for one descriptor, so the pointer returned shows which
    // of them answered.
    second.options[check.Descriptor()].reset(check.Descriptor()->NewOption(false));
    mediator.AddSettings(&first);
    mediator.AddSettings(&second);
    EXPECT_EQ(mediator.FindOption(check.Descriptor()), first.options[check.Descriptor()].get());

    Mediator copy(mediator);
    // Pointer equality shows that the copy refers to the same option object, so the added settings
    // must outlive both mediators.
    EXPECT_EQ(copy.GetOption(check.Descriptor()), first.options[check.Descriptor()].get());
    EXPECT_EQ(copy.GetInputPath(), "\\p\\app\\a.s");
    EXPECT_EQ(copy.GetOutputFile(), "\\p\\app\\app.d18");
    EXPECT_EQ(copy.GetLinkerCategory(), "JOINEX");
    // There is no result to check: a null argument just has to be accepted.
    copy.Notify(nullptr);
}

}  // namespace
