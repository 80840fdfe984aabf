/*
 * Implements the text options that have a button beside the field: descriptors create their
 * matching options, map control ids to button handlers, or check a value against a menu source.
 * For a menu option, Update hands the stored value to AdjustValue and announces a change through
 * Notify. Handlers given to SetButtonHandler and menu sources are kept as plain pointers, so they
 * must outlive the descriptor's use of them.
 */
#include "ide/projectmanager/engine/options/COHButtonKinds.h"

#include <boost/format.hpp>

#include "common/shellkit/IfLogClient.h"
#include "ide/projectmanager/engine/options/COHStrings.h"

namespace {

// The part of an EditRO value that is shown: after the first TAB, or all of it.
std::string DisplayPart(const std::string& value)
{
    // "a<TAB>b" shows as "b"; a second TAB would stay in the shown part.
    size_t tab = value.find('\t');
    return tab == std::string::npos ? value : value.substr(tab + 1);
}

}  // namespace

COHOption* COHEditBDescriptor::NewOption(bool debug) const { return new COHEditBOption(*this, debug); }

COHEditButtonDescriptor::COHEditButtonDescriptor(std::string name, int version, std::vector<int> controls,
                                                 const COHSwitch& theSwitch, std::string release, std::string debug,
                                                 COHFileDialogParams browse, COHConf::behavior<std::string>* behavior)
    : COHEditDescriptor(std::move(name), version, std::move(controls), theSwitch, std::move(release),
                        std::move(debug), behavior)
{
    if (Controls().size() > 2) {
        fileDialog_ = std::make_unique<COHFileDialogButtonHandler>(std::move(browse));
        // The table gets only a raw pointer; fileDialog_ owns the handler and keeps it alive as
        // long as the descriptor.
        SetButtonHandler(Controls()[2], fileDialog_.get(), 0);
    }
}

COHOption* COHEditButtonDescriptor::NewOption(bool debug) const { return new COHEditButtonOption(*this, debug); }

void COHEditButtonDescriptor::SetButtonHandler(int controlId, COHConf::buttonHandler* handler, int iconId)
{
    // Registering an id again replaces its entry, including the file-dialog handler set by the
    // constructor.
    handlers_[controlId] = Entry{handler, iconId};
}

const COHEditButtonDescriptor::Entry* COHEditButtonDescriptor::FindHandler(int controlId) const
{
    auto it = handlers_.find(controlId);
    return it == handlers_.end() ? nullptr : &it->second;
}

std::vector<std::pair<int, int>> COHEditButtonDescriptor::Buttons() const
{
    std::vector<std::pair<int, int>> buttons;
    const std::vector<int>& controls = Controls();
    // Controls {10, 11, 12, 13, 14} give (12, 13) and (14, 0); the first two ids are never
    // buttons.
    for (size_t i = 2; i < controls.size(); i += 2)
        buttons.emplace_back(controls[i], i + 1 < controls.size() ? controls[i + 1] : 0);
    return buttons;
}

COHOption* COHEditMenuDescriptor::NewOption(bool debug) const { return new COHEditMenuOption(*this, debug); }

bool COHEditMenuDescriptor::AdjustValue(std::string& value, COHOptionMediator& set) const
{
    // The behaviour goes first, so that the menu source judges the value it leaves behind.
    bool changed = Behavior().UpdateValue(value, set);
    if (menu_ == nullptr || menu_->IsValidValue(value, set))
        return changed;
    // The copy keeps the rejected text for the log after value has been overwritten.
    const std::string old = value;
    std::string replacement;
    menu_->ReplacementValue(replacement, old, set);
    value = replacement;
    // Filling in an empty value drops nothing the user had, so it is not logged, but it still
    // returns true.
    if (!old.empty()) {
        IfLogClient log("Build", "YTD");
        log.Log(4, (boost::format(COHString(kCohMenuValueDropped)) % DisplayPart(old)).str());
        log.Log(4, (boost::format(COHString(kCohMenuValueReplacement)) % DisplayPart(value)).str());
    }
    return true;
}

bool COHEditMenuOption::Update(COHOptionMediator& set)
{
    bool changed = static_cast<const COHEditMenuDescriptor&>(Desc()).AdjustValue(value_, set);
    if (changed)
        set.Notify(this);
    return changed;
}

bool COHEditMenuOption::GetText(std::string& text) const
{
    text = value_;
    if (auto* menu = dynamic_cast<const COHEditMenuDescriptor*>(&Desc()); menu && menu->Menu()) {
        std::string display;
        menu->Menu()->DisplayText(display, value_);
        // The menu's display text follows the stored value after a TAB, the layout that
        // DisplayPart takes apart.
        text += '\t' + display;
    }
    return true;
}
