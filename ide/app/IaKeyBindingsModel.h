#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ide/app/IaAccelKey.h"
#include "ide/framework/gui/IfGuiResources.h"

// The key bindings page's working state, without widgets: copies of the user's bindings, one
// category per top-level menu (the last excepted) with the menu's commands, the rows the list
// shows, and the edits the page's buttons make. Nothing reaches the accelerator manager until
// the page's OK hands the maps back.
class IaKeyBindingsModel {
public:
    struct Entry {
        uint32_t command = 0;
        std::string name;
        std::vector<AccelKey> primary;
        std::vector<AccelKey> secondary;
    };
    struct Category {
        std::string name;
        std::vector<Entry> entries;
    };
    struct Row {
        std::string name, primary, secondary;
    };
    struct Buttons {
        bool removeSecondary = false, addSecondary = false, removePrimary = false, assignPrimary = false;
    };

    IaKeyBindingsModel(const IfMenu& menu, AccelBindings primary, AccelBindings secondary);

    const std::vector<Category>& Categories() const { return categories_; }
    const AccelBindings& Primary() const { return primary_; }
    const AccelBindings& Secondary() const { return secondary_; }

    // The list of a category: a row per command, and a row more for each further secondary key.
    std::vector<Row> Rows(size_t category) const;
    Buttons ButtonStates(size_t category, int row) const;

    // The binding that holds the key now (primary first), with the question that asks whether
    // to move it; nothing when the key is free.
    std::optional<AccelBinding> Holder(const AccelKey& key) const;
    static std::string CollisionText(const AccelKey& key, const AccelBinding& holder);
    // Takes the key away from every command (the user chose to move it).
    void Release(const AccelKey& key);

    // The edits of the selected row; false when the row names no command.
    bool AssignPrimary(size_t category, int row, const AccelKey& key);
    bool AddSecondary(size_t category, int row, const AccelKey& key);
    bool RemovePrimary(size_t category, int row);
    bool RemoveSecondary(size_t category, int row);
    // The defaults become the page's bindings; the categories are built again.
    void Reset(const AccelBindings& primary, const AccelBindings& secondary);

    // The binding a key gets for a command of the menus.
    static AccelBinding BindingFor(uint32_t command);
    // "&Open...\tCtrl+O" -> "Open".
    static std::string CleanMenuText(const std::string& text);

private:
    void Build();
    // The entry a row shows and the row's index among the entry's rows.
    Entry* EntryOf(size_t category, int row, size_t& within);
    const Entry* EntryOf(size_t category, int row, size_t& within) const;
    static bool Belongs(const AccelBinding& binding, uint32_t command);

    IfMenu menu_;
    AccelBindings primary_, secondary_;
    std::vector<Category> categories_;
};

// The key capture field's state: the modifiers and key down now and the combination captured.
// Keys are virtual key codes.
class IaKeyCapture {
public:
    void KeyDown(uint16_t key);
    void KeyUp(uint16_t key);
    // The captured combination as the field shows it ("Ctrl + L").
    std::string Text() const;
    // The captured key with its flags; false when no key is captured.
    bool GetAccel(AccelKey& key) const;

private:
    bool ctrlDown_ = false, shiftDown_ = false, altDown_ = false;
    uint16_t keyDown_ = 0;
    uint16_t key_ = 0;
    bool ctrl_ = false, shift_ = false, alt_ = false;
};
