#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ide/projectmanager/engine/options/COHDeclarators.h"

// The text kinds with a button beside the field: EditB (a file dialog), EditButton (handlers
// registered per button) and EditMenu (a value picked from a pop-up menu). Values, forms,
// copying and arguments are those of Edit and EditRO; the dialogs themselves come with the
// IDE's option pages.

// The parameters of a file dialog: open (nonzero) or save, the default extension, the dialog's
// flag word and the filter ("Library Files (*.r18) | *.r18||").
struct COHFileDialogParams {
    int openDialog = 1;
    std::string defaultExtension;
    unsigned long dialogFlags = 0;
    std::string filter;
};

class COHEditBDescriptor : public COHEditDescriptor {
public:
    COHEditBDescriptor(std::string name, int version, std::vector<int> controls, const COHSwitch& theSwitch,
                       std::string release, std::string debug, COHFileDialogParams browse,
                       COHConf::behavior<std::string>* behavior)
        : COHEditDescriptor(std::move(name), version, std::move(controls), theSwitch, std::move(release),
                            std::move(debug), behavior),
          browse_(std::move(browse))
    {
    }
    COHOption* NewOption(bool debug) const override;
    const COHFileDialogParams& Browse() const { return browse_; }
    // Control 2 when the descriptor has three controls or more, else 0 (no browse button).
    int BrowseControlId() const { return Controls().size() >= 3 ? Controls()[2] : 0; }

private:
    COHFileDialogParams browse_;
};

class COHEditBOption : public COHEditOption {
public:
    using COHEditOption::COHEditOption;
    COHOption* Clone() const override { return new COHEditBOption(*this); }
};

namespace COHConf {

// What a field's button does: it may change the text.
class buttonHandler {
public:
    virtual ~buttonHandler() = default;
    virtual void Handle(std::string& text, COHOptionMediator& set) = 0;
};

}  // namespace COHConf

// The button that opens a file dialog. The dialog is the IDE's; a headless process has none,
// so there the text stays as it is.
class COHFileDialogButtonHandler : public COHConf::buttonHandler {
public:
    explicit COHFileDialogButtonHandler(COHFileDialogParams params) : params_(std::move(params)) {}
    void Handle(std::string& text, COHOptionMediator& set) override {}
    const COHFileDialogParams& Params() const { return params_; }

private:
    COHFileDialogParams params_;
};

class COHEditButtonDescriptor : public COHEditDescriptor {
public:
    struct Entry {
        COHConf::buttonHandler* handler = nullptr;  // not owned: handlers live as long as the program
        int iconId = 0;                             // 0: the button keeps its caption
    };

    using COHEditDescriptor::COHEditDescriptor;
    // With file-dialog parameters: a file-dialog handler for control 2, when there is one.
    COHEditButtonDescriptor(std::string name, int version, std::vector<int> controls, const COHSwitch& theSwitch,
                            std::string release, std::string debug, COHFileDialogParams browse,
                            COHConf::behavior<std::string>* behavior);
    COHOption* NewOption(bool debug) const override;

    void SetButtonHandler(int controlId, COHConf::buttonHandler* handler, int iconId);
    const Entry* FindHandler(int controlId) const;
    // The buttons (indices 2, 4, ...) and their companions (the next index, or 0 when the list
    // ends after the button).
    std::vector<std::pair<int, int>> Buttons() const;

private:
    std::map<int, Entry> handlers_;
    std::unique_ptr<COHFileDialogButtonHandler> fileDialog_;
};

class COHEditButtonOption : public COHEditOption {
public:
    using COHEditOption::COHEditOption;
    COHOption* Clone() const override { return new COHEditButtonOption(*this); }
};

// Where an EditMenu option's choices come from. The menu itself is the IDE's business.
class COHEditMenuSource {
public:
    virtual ~COHEditMenuSource() = default;
    virtual void ValueForCommand(std::string& value, unsigned command) = 0;
    virtual bool IsValidValue(const std::string& value, COHOptionMediator& set) = 0;
    virtual void ReplacementValue(std::string& out, const std::string& value, COHOptionMediator& set) = 0;
    virtual void DisplayText(std::string& out, const std::string& value) = 0;
    // The (command, text) entries of the menu the option's button shows; none by default.
    virtual std::vector<std::pair<unsigned, std::string>> GetMenu(COHOptionMediator& set) { return {}; }
};

class COHEditMenuDescriptor : public COHEditRODescriptor {
public:
    COHEditMenuDescriptor(std::string name, int version, std::vector<int> controls, const COHSwitch& theSwitch,
                          std::string release, std::string debug, COHEditMenuSource* menu, int iconFlag,
                          COHConf::behavior<std::string>* behavior)
        : COHEditRODescriptor(std::move(name), version, std::move(controls), theSwitch, std::move(release),
                              std::move(debug), behavior),
          menu_(menu), iconFlag_(iconFlag)
    {
    }
    COHOption* NewOption(bool debug) const override;
    COHEditMenuSource* Menu() const { return menu_; }
    int IconFlag() const { return iconFlag_; }
    int MenuControlId() const { return Controls().size() >= 3 ? Controls()[2] : 0; }
    // Replaces a value the menu source no longer accepts (logging the change when there was a
    // value); true when the value changed.
    bool AdjustValue(std::string& value, COHOptionMediator& set) const;

private:
    COHEditMenuSource* menu_;
    int iconFlag_;
};

class COHEditMenuOption : public COHEditROOption {
public:
    using COHEditROOption::COHEditROOption;
    COHOption* Clone() const override { return new COHEditMenuOption(*this); }
    bool Update(COHOptionMediator& set) override;
    bool GetText(std::string& text) const override;
};

namespace COHConf {

class EditB : public DHolder<COHEditBDescriptor, COHEditBOption, std::string> {
public:
    using defaultBehavior = EditDefaultBehavior;
    EditB(const char* name, int version, std::vector<int> controls, const COHSwitch& theSwitch, const char* release,
          const char* debug, int openDialog, const char* defaultExtension, unsigned long dialogFlags,
          const char* filter, behavior<std::string>* how = nullptr)
        : DHolder(new COHEditBDescriptor(name, version, std::move(controls), theSwitch, release, debug,
                                             {openDialog, defaultExtension, dialogFlags, filter},
                                             OrDefault<defaultBehavior>(how)))
    {
    }
};

class EditButton : public DHolder<COHEditButtonDescriptor, COHEditButtonOption, std::string> {
public:
    using defaultBehavior = EditDefaultBehavior;
    using defaultButtonHandler = buttonHandler;
    using fileDialogButtonHandler = COHFileDialogButtonHandler;
    EditButton(const char* name, int version, std::vector<int> controls, const COHSwitch& theSwitch,
               const char* release, const char* debug, behavior<std::string>* how = nullptr)
        : DHolder(new COHEditButtonDescriptor(name, version, std::move(controls), theSwitch, release, debug,
                                                  OrDefault<defaultBehavior>(how)))
    {
    }
    EditButton(const char* name, int version, std::vector<int> controls, const COHSwitch& theSwitch,
               const char* release, const char* debug, int openDialog, const char* defaultExtension,
               unsigned long dialogFlags, const char* filter, behavior<std::string>* how = nullptr)
        : DHolder(new COHEditButtonDescriptor(name, version, std::move(controls), theSwitch, release, debug,
                                                  {openDialog, defaultExtension, dialogFlags, filter},
                                                  OrDefault<defaultBehavior>(how)))
    {
    }
};

class EditMenu : public DHolder<COHEditMenuDescriptor, COHEditMenuOption, std::string> {
public:
    using defaultBehavior = EditMenuDefaultBehavior;
    EditMenu(const char* name, int version, std::vector<int> controls, const COHSwitch& theSwitch, const char* release,
             const char* debug, COHEditMenuSource* menu, int iconFlag, behavior<std::string>* how = nullptr)
        : DHolder(new COHEditMenuDescriptor(name, version, std::move(controls), theSwitch, release, debug, menu,
                                                iconFlag, OrDefault<defaultBehavior>(how)))
    {
    }
};

}  // namespace COHConf
