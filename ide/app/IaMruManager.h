#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfGuiResources.h"

namespace platform {
class RegistryStore;
}

// One recent-file list: its entries newest first, at most `size`, kept in a section of the
// application's profile ("File1", "File2", ...), shown in the menus under the commands from
// `firstCommand` on, and taking only the paths its filter accepts.
class IaRecentFileList {
public:
    using Filter = std::function<bool(const std::string& path)>;

    IaRecentFileList(uint32_t firstCommand, std::string section, std::string entryFormat, Filter filter, int size,
                     int displayLength, int numberingStart);

    bool Accepts(const std::string& path) const { return filter_ && filter_(path); }
    // Moves the path to the top (it is there once), dropping the oldest entry when full.
    void Add(const std::string& path);
    void Remove(int index);
    const std::vector<std::string>& Names() const { return names_; }
    uint32_t FirstCommand() const { return firstCommand_; }
    int Size() const { return size_; }
    bool Owns(uint32_t id) const { return id >= firstCommand_ && id < firstCommand_ + static_cast<uint32_t>(size_); }
    // The menu text of an entry: "&1 name", the name shortened to the display length.
    std::string DisplayName(int index) const;
    // Replaces the list's items in a menu (those of its command range, or its placeholder)
    // by its entries; an empty list leaves its placeholder.
    void UpdateMenu(IfMenu& menu, const std::string& placeholder) const;

    void ReadList(const platform::RegistryStore& store, const std::string& applicationKey);
    void WriteList(platform::RegistryStore& store, const std::string& applicationKey) const;

private:
    std::string EntryName(int index) const;

    uint32_t firstCommand_;
    std::string section_, entryFormat_;
    Filter filter_;
    int size_, displayLength_, numberingStart_;
    std::vector<std::string> names_;
};

// The IDE's two recent lists, recent files and recent workspaces (these per installation),
// the commands of their entries, and where the application sends every path to remember.
class IaMruManager : public IfGlobalCmdTarget {
public:
    static constexpr uint32_t kFirstFile = 0xE110, kFirstWorkspace = 0xE118, kLastCommand = 0xE11F;
    // Opens a document; false when it could not be opened.
    using Open = std::function<bool(const std::string& path)>;

    // Over the profile in `store` under the application key ("Software\Norvik Systems\benchide").
    IaMruManager(platform::RegistryStore& store, std::string applicationKey);
    ~IaMruManager() override;

    IaRecentFileList* AddRecentList(uint32_t firstCommand, const std::string& section, const std::string& entryFormat,
                                    IaRecentFileList::Filter filter, int size, int displayLength, int numberingStart);
    // The IDE's two lists; `installKey` tells this installation's workspace list apart.
    void AddStandardLists(const std::string& installKey);
    // The first list that accepts the (absolute) path takes it and is written at once; false
    // when none does.
    bool AddRecentFile(const std::string& path);
    // Reads every list from the profile again (after someone else wrote it).
    void ReadLists();
    const std::vector<std::unique_ptr<IaRecentFileList>>& Lists() const { return lists_; }
    IaRecentFileList* FindRecentList(uint32_t id) const;
    // Whether an entry's command is enabled: the list has that entry.
    bool IsEnabled(uint32_t id) const;
    void UpdateMenu(IfMenu& menu) const;
    void SetOpen(Open open) { open_ = std::move(open); }
    // A change of the lists, so that the menus are rewritten.
    void SetChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    static bool HasExtension(const std::string& path, const std::string& extension);

protected:
    bool OnCmdMsg(uint32_t id) override;

private:
    platform::RegistryStore& store_;
    std::string applicationKey_;
    std::vector<std::unique_ptr<IaRecentFileList>> lists_;
    Open open_;
    std::function<void()> changed_;
};
