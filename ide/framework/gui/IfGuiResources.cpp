/*
 * Keeps one process-wide list per resource type and answers lookups by searching it from the
 * front. The Add methods append, so list order is registration order, and that order decides which
 * module answers a chained lookup. The public methods just pick the type; Table, Find and Remove
 * do the work for menus, toolbars and accelerator tables alike.
 */
#include "ide/framework/gui/IfGuiResources.h"

#include <algorithm>

namespace {

template <typename T>
struct Entry {
    ResHandle module;
    IfResourceKey key;
    T resource;
};

template <typename T>
std::vector<Entry<T>>& Table()
{
    // Each T gets its own list, built on first use, so a module may register from a static
    // initializer whatever the order in which files are initialized.
    static std::vector<Entry<T>> table;
    return table;
}

template <typename T>
std::unique_ptr<T> Find(ResHandle& module, const IfResourceKey& key, bool searchChain)
{
    const auto& table = Table<T>();
    // The given module wins even when another one registered the same key earlier; of two equal
    // pairs the first registered answers. The id 5 and the name "5" are different keys, since the
    // variant compares its alternative too.
    for (const auto& entry : table)
        if (entry.module == module && entry.key == key)
            return std::make_unique<T>(entry.resource);
    if (!searchChain)
        return nullptr;
    for (const auto& entry : table)
        if (entry.key == key) {
            module = entry.module;
            return std::make_unique<T>(entry.resource);
        }
    return nullptr;
}

template <typename T>
void Remove(ResHandle module)
{
    auto& table = Table<T>();
    table.erase(std::remove_if(table.begin(), table.end(), [&](const auto& e) { return e.module == module; }), table.end());
}

}  // namespace

void IfGuiResources::AddMenu(ResHandle module, IfResourceKey key, IfMenu menu)
{
    Table<IfMenu>().push_back({module, std::move(key), std::move(menu)});
}

void IfGuiResources::AddToolBar(ResHandle module, IfResourceKey key, IfToolBarResource toolbar)
{
    Table<IfToolBarResource>().push_back({module, std::move(key), std::move(toolbar)});
}

void IfGuiResources::AddAccelTable(ResHandle module, IfResourceKey key, IfAccelTable table)
{
    Table<IfAccelTable>().push_back({module, std::move(key), std::move(table)});
}

void IfGuiResources::RemoveModule(ResHandle module)
{
    Remove<IfMenu>(module);
    Remove<IfToolBarResource>(module);
    Remove<IfAccelTable>(module);
}

std::unique_ptr<IfMenu> IfGuiResources::FindMenu(ResHandle& module, const IfResourceKey& key, bool searchChain)
{
    return Find<IfMenu>(module, key, searchChain);
}

std::unique_ptr<IfToolBarResource> IfGuiResources::FindToolBar(ResHandle& module, const IfResourceKey& key, bool searchChain)
{
    return Find<IfToolBarResource>(module, key, searchChain);
}

std::unique_ptr<IfAccelTable> IfGuiResources::FindAccelTable(ResHandle& module, const IfResourceKey& key, bool searchChain)
{
    return Find<IfAccelTable>(module, key, searchChain);
}
