/*
 * Checks the three option sets from the outside: what arguments they give, how options steer each
 * other, and whether their controls exist on their pages. A test takes a fresh Chain, changes
 * stored values through a mediator's ValueRef and compares the resulting argument list. The order
 * in that list matters, because it follows the order of the options in the set. The device file
 * and core depend on the General settings, so some tests change those first and then read the
 * debugger's arguments.
 */
#include <gtest/gtest.h>

#include "ide/targetdesc/debugger/test/DbgTestSupport.h"

namespace {

using dbgtest::Chain;

// The expected "/file" argument; it is compared as it stands, mixed slashes included.
const char kOutput[] = "/home/me/app\\Debug\\Exe\\app.d18";

// The list runs in set order: fill byte, fixed modules, output file, core, stop name, device file.
// Macro file and extra arguments are missing because their boxes start unchecked. The driver
// choice adds no argument here; it is asked for separately through GetDependentName.
TEST(ProbixOptionSet, DefaultArgumentsOfAVariantOneProject)
{
    Chain chain;
    EXPECT_EQ(chain.Arguments(chain.probix.get()),
              (COHArgList{"-ef", "FF", "/proc", "coredesc.dll", "/plugin", "rtlhook.dll", "/kernel", "kernel.dll",
                          "/file", kOutput, "--core", "sam8x", "/runto", "main", "-p",
                          "$TOOLKIT_DIR$\\config\\iosam8x.ddf"}));
    std::string driver;
    EXPECT_TRUE(chain.probix->GetDependentName(driver, chain.general.get(), &chain.holder));
    EXPECT_EQ(driver, "MIMICDRV");
}

TEST(ProbixOptionSet, CheckedOptionsAddTheirArguments)
{
    Chain chain;
    {
        COHSimpleMediator m = chain.Mediator(chain.probix.get());
        probix::MacOverride.ValueRef(m) = 1;  // with an empty file name
        probix::DDFOverride.ValueRef(m) = 1;
        // A device file of blanks alone is trimmed to nothing and drops "-p" entirely, whereas the
        // empty macro file and stop name keep their switches and pass an empty argument.
        probix::DDFFile.ValueRef(m) = "  \t ";
        probix::ProbixUseExtraOptions.ValueRef(m) = 1;
        // Covers the splitting rules in one text: a blank separates, an empty line gives no
        // argument, and quotes hold "three four" together without being passed on.
        probix::ProbixExtraOptions.ValueRef(m) = "--one two\r\n\r\n\"three four\"";
        probix::RunToName.ValueRef(m) = "";
    }
    EXPECT_EQ(chain.Arguments(chain.probix.get()),
              (COHArgList{"-ef", "FF", "/proc", "coredesc.dll", "/plugin", "rtlhook.dll", "/kernel", "kernel.dll",
                          "/file", kOutput, "--core", "sam8x", "/runto", "", "/setup", "", "--one", "two",
                          "three four"}));

    COHSimpleMediator m = chain.Mediator(chain.probix.get());
    probix::RunToEnable.ValueRef(m) = 0;
    // The blanks around the path are trimmed, but $PROJ_DIR$ reaches the argument unexpanded.
    probix::DDFFile.ValueRef(m) = " $PROJ_DIR$\\my.ddf ";
    COHArgList args = chain.Arguments(chain.probix.get());
    EXPECT_EQ(std::count(args.begin(), args.end(), "/runto"), 0);
    // Reads the argument that follows "-p".
    EXPECT_EQ(std::find(args.begin(), args.end(), "-p")[1], "$PROJ_DIR$\\my.ddf");
}

TEST(ProbixOptionSet, ProcessorVariantChoosesCoreAndDeviceFile)
{
    struct Case {
        unsigned variant;
        const char* core;
        const char* file;
    };
    const Case cases[] = {{0, "sam8", "iosam8.ddf"},       {1, "sam8x", "iosam8x.ddf"},
                          {2, "sam8xrc", "iosam8xRC.ddf"}, {3, "sam8xri", "iosam8xRI.ddf"},
                          {4, "sam8xrcri", "iosam8xRCRI.ddf"}};
    for (const Case& c : cases) {
        // A new Chain for each variant, so no device file from the previous round is left in the
        // settings.
        Chain chain;
        // The variant lives in the General settings, so this mediator needs no tool settings of
        // its own.
        COHSimpleMediator general(nullptr, nullptr, chain.general.get(), &chain.holder, nullptr);
        sam8::GeneralProcessorVariant.ValueRef(general).current = c.variant;
        EXPECT_EQ(DbgProcessorVariant(general), int(c.variant));
        COHArgList args = chain.Arguments(chain.probix.get());
        EXPECT_EQ(std::find(args.begin(), args.end(), "--core")[1], c.core) << c.variant;
        // The device file is the last argument as long as no extra arguments are in use.
        EXPECT_EQ(args.back(), std::string("$TOOLKIT_DIR$\\config\\") + c.file) << c.variant;
    }
    // Without General settings the variant text is empty: variant 1.
    Chain chain;
    COHSimpleMediator bare(chain.probix.get(), chain.probix.get(), nullptr, &chain.holder, nullptr);
    EXPECT_EQ(DbgProcessorVariant(bare), 1);
}

TEST(ProbixOptionSet, DeviceFileFollowsTheVariantUntilOverridden)
{
    Chain chain;
    COHSimpleMediator general(nullptr, nullptr, chain.general.get(), &chain.holder, nullptr);
    sam8::GeneralProcessorVariant.ValueRef(general).current = 0;
    COHSimpleMediator m = chain.Mediator(chain.probix.get());
    // The reference is to the stored value itself, so the assignments and updates below change the
    // settings.
    std::string& file = probix::DDFFile.ValueRef(m);  // the first look updates it
    EXPECT_EQ(file, "$TOOLKIT_DIR$\\config\\iosam8.ddf");
    const COHConf::behavior<std::string>& update = probix::DDFFile.Desc().Behavior();
    // The field can't be edited until the override box is checked; until then its text follows the
    // variant.
    EXPECT_FALSE(update.IsEnabled(m));
    sam8::GeneralProcessorVariant.ValueRef(general).current = 2;
    // True reports a changed text. The same call repeated returns false, as the text already fits
    // variant 2.
    EXPECT_TRUE(update.UpdateValue(file, m));
    EXPECT_EQ(file, "$TOOLKIT_DIR$\\config\\iosam8xRC.ddf");
    EXPECT_FALSE(update.UpdateValue(file, m));

    probix::DDFOverride.ValueRef(m) = 1;
    file = "mine.ddf";
    EXPECT_TRUE(update.IsEnabled(m));
    // With the override on, the update leaves the user's file alone, although the variant would
    // give another.
    EXPECT_FALSE(update.UpdateValue(file, m));
    EXPECT_EQ(file, "mine.ddf");
}

TEST(PodlinkOptionSet, Arguments)
{
    Chain chain;
    // Internal clock with period 8, and the serial link packed into a single argument after "-sp".
    const COHArgList defaults{"-ef", "FF", "-ei", "-et", "8", "-spCOM1:115200,N,8,2,NONE",
                              "-d",  "emu", "/driver", "podlink.dll"};
    EXPECT_EQ(chain.Arguments(chain.podlink.get()), defaults);

    COHSimpleMediator m = chain.Mediator(chain.podlink.get());
    podlink::EMUSuppressLoad.ValueRef(m) = 1;
    podlink::EMUFlashDebug.ValueRef(m) = 1;
    podlink::EMUVerifyDownload.ValueRef(m) = 1;
    // The external clock drops "-et", so the 12 stored on the next line doesn't appear in the
    // arguments.
    podlink::EMUCPUSource.ValueRef(m).current = 1;
    podlink::EMUIntPeriod.ValueRef(m) = "12";
    // Positions count from 0: port 2 is COM3, baud 7 is 9600 and handshake 1 is RTSCTS.
    podlink::EMUPort.ValueRef(m).current = 2;
    podlink::EMUBaud.ValueRef(m).current = 7;
    podlink::EMUHandshake.ValueRef(m).current = 1;
    podlink::EMUDoLogfile.ValueRef(m) = 1;  // the box enables the log file
    // The driver arguments come before the flash and verify switches, because the list keeps set
    // order, not the order of the assignments above.
    EXPECT_EQ(chain.Arguments(chain.podlink.get()),
              (COHArgList{"--suppress_download", "-ef", "FF", "-ex", "-spCOM3:9600,N,8,2,RTSCTS", "-sl",
                          "probixcomm.log", "-d", "emu", "/driver", "podlink.dll", "--flash_debugging",
                          "--verify_download"}));
    // The period can be edited for source 0 alone; source 2 locks it just as source 1 leaves it
    // out.
    podlink::EMUCPUSource.ValueRef(m).current = 2;
    EXPECT_FALSE(podlink::EMUIntPeriod.IsEnabled(m));
    podlink::EMUCPUSource.ValueRef(m).current = 0;
    EXPECT_TRUE(podlink::EMUIntPeriod.IsEnabled(m));
}

// A position beyond its list falls back to the default instead of failing: port 4 gives COM1, baud
// 12 gives 115200 and handshake 7 gives NONE.
TEST(PodlinkOptionSet, SerialSetUpOutOfRangeIndices)
{
    Chain chain;
    COHSimpleMediator m = chain.Mediator(chain.podlink.get());
    podlink::EMUPort.ValueRef(m).current = 4;
    podlink::EMUBaud.ValueRef(m).current = 12;
    podlink::EMUHandshake.ValueRef(m).current = 7;
    COHArgList args;
    // No switch is passed, since the behaviour builds the whole text itself.
    podlink::EMUAAll.Desc().Behavior().AppendArgs(1, nullptr, args, m);
    EXPECT_EQ(args, COHArgList{"-spCOM1:115200,N,8,2,NONE"});
}

TEST(MimicOptionSet, SelectsTheSimulatorWhateverIsStored)
{
    Chain chain;
    EXPECT_EQ(chain.Arguments(chain.mimic.get()), (COHArgList{"-d", "sim", "/driver", "mimicdrv.dll"}));
    COHSimpleMediator m = chain.Mediator(chain.mimic.get());
    // Even a stored 0 must not remove the arguments, for without them no driver would be selected.
    mimic::SimMandatory.ValueRef(m) = 0;
    EXPECT_EQ(chain.Arguments(chain.mimic.get()), (COHArgList{"-d", "sim", "/driver", "mimicdrv.dll"}));
}

// Every control an option of a set is bound to is on one of the set's pages — except the two
// the sets keep without a control of their own pages: the debugger's memory fill byte (the
// emulator page's controls) and the emulator's target check.
TEST(DebuggerPages, EveryControlOfTheSetsIsOnItsPages)
{
    Chain chain;
    auto* registry = static_cast<COHRegistryBase*>(chain.registry.get());
    struct Set {
        const char* name;
        std::span<const ResDialog> pages;
        // An empty name matches no option, so nothing is exempt in the simulator's set.
        const char* exempt;
        size_t options;
    };
    // The counts are for the newest level and must be changed with the option sets.
    const Set sets[] = {{"Probix", probix::kPages, "MemoryFill", 13},
                        {"PODLINK", podlink::kPages, "EMUTargetCCheck", 17},
                        {"MIMICDRV", mimic::kPages, "", 1}};
    for (const Set& set : sets) {
        const COHToolSettingsDescriptor* descriptor = registry->FindMember(set.name);
        ASSERT_NE(descriptor, nullptr) << set.name;
        EXPECT_EQ(descriptor->Options().size(), set.options) << set.name;
        // Asserted rather than expected, because the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(descriptor->Pages().size(), set.pages.size());
        for (size_t i = 0; i < set.pages.size(); ++i)
            EXPECT_EQ(descriptor->Pages()[i], set.pages[i].name);
        for (const COHOptionDescriptor* option : descriptor->Options()) {
            if (option->GetName() == set.exempt)
                continue;
            auto* base = dynamic_cast<const COHOptionDescriptorBase*>(option);
            ASSERT_NE(base, nullptr);
            for (int id : base->Controls()) {
                // Id 0 marks a missing control, such as the label of a file field.
                if (id == 0)
                    continue;
                bool found = false;
                // The control may be on whichever page of the set; it need not be on a particular
                // one.
                for (const ResDialog& page : set.pages)
                    found = found || page.FindControl(id) != nullptr;
                EXPECT_TRUE(found) << set.name << " " << option->GetName() << " " << id;
            }
        }
    }
    EXPECT_EQ(probix::kPages[0].caption, std::string("Setup"));
    EXPECT_EQ(podlink::kPages[1].FindControl(1222)->text, std::string("Log communication"));
}

}  // namespace
