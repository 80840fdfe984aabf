/*
 * Manages a module's toolbar: finds its resource, acquires dynamic command ids for its buttons and
 * has the site create or destroy the actual bar. Show called off the GUI thread only passes a
 * request to the dispatcher, whose DoIdleWork calls Show again later. Two static maps link toolbar
 * ids and text keys both ways; Init fills them and the destructor takes its own entries out.
 */
#include "ide/framework/gui/IfToolBarImpl.h"

#include <cstdio>
#include <map>

#include "ide/framework/gui/IfDynamicCmd.h"
#include "ide/framework/gui/IfGuiThread.h"

namespace {

IfToolBarSite*& MainSite()
{
    static IfToolBarSite* site = nullptr;
    return site;
}

std::map<std::string, uint32_t>& IdsByKey()
{
    static std::map<std::string, uint32_t> ids;
    return ids;
}

std::map<uint32_t, std::string>& KeysById()
{
    static std::map<uint32_t, std::string> keys;
    return keys;
}

}  // namespace

IfToolBarSite* IfToolBarSite::Main() { return MainSite(); }
void IfToolBarSite::SetMain(IfToolBarSite* site) { MainSite() = site; }

bool IfToolBarEventDispatcher::DoIdleWork()
{
    if (showRequested_) {
        // Cleared before Show, so a request made while it runs is kept for the next idle pass.
        showRequested_ = false;
        toolbar_.Show();
    }
    return false;
}

IfToolBarImpl::IfToolBarImpl(ResHandle module, unsigned index, const std::string& resourceName)
    : resourceName_(resourceName), module_(module)
{
    Init(index);
}

IfToolBarImpl::IfToolBarImpl(ResHandle module, unsigned index, unsigned resourceId)
    : resourceId_(resourceId & 0xFFFF), module_(module)
{
    Init(index);
}

void IfToolBarImpl::Init(unsigned index)
{
    id_ = IfAcquireDynamicToolbarID(module_, index);
    dispatcher_ = std::make_unique<IfToolBarEventDispatcher>(*this);
    std::string name = IfGetModuleFileName(module_);
    if (auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    char hex[16];
    // The index is written in hexadecimal: module file name "tools.so" with index 26 gives the key
    // "tools1a".
    std::snprintf(hex, sizeof hex, "%x", index);
    key_ = name + hex;
    IdsByKey()[key_] = id_;
    KeysById()[id_] = key_;
}

IfToolBarImpl::~IfToolBarImpl()
{
    // The dispatcher goes first, so no late request can show the toolbar again; Hide comes before
    // the id is released because the site still gets this object.
    dispatcher_.reset();
    if (shown_)
        Hide();
    IdsByKey().erase(key_);
    KeysById().erase(id_);
    IfReleaseDynamicToolbarID(id_);
}

bool IfToolBarImpl::Load()
{
    ResHandle holder = module_;
    const IfResourceKey key = resourceId_ ? IfResourceKey(resourceId_) : IfResourceKey(resourceName_);
    auto resource = IfGuiResources::FindToolBar(holder, key, false);
    if (!resource)
        return false;
    buttons_.clear();
    // The buttons run under dynamic ids, so that a click reaches the module in its own
    // numbering whichever window has the focus; Hide gives them back.
    for (uint32_t local : resource->buttons)
        buttons_.push_back(local ? IfDynamicCmdAcquireID(module_, local) : 0);
    return true;
}

void IfToolBarImpl::Show()
{
    if (shown_)
        return;
    if (!IfIsGuiThread()) {
        dispatcher_->RequestShow();
        return;
    }
    IfToolBarSite* site = Site();
    // Without a site Load is not run, and a Load that finds no resource has taken no ids, so there
    // is nothing to give back here.
    if (!site || !Load())
        return;
    shown_ = site->CreateToolBar(*this, buttons_);
    if (!shown_) {
        // The site refused the bar, so the ids that Load acquired go back at once; Hide would not
        // do it while shown_ is false.
        for (uint32_t id : buttons_)
            IfDynamicCmdReleaseID(id);
        buttons_.clear();
    }
}

void IfToolBarImpl::Hide()
{
    if (!shown_ || !IfIsGuiThread())
        return;
    for (uint32_t id : buttons_)
        IfDynamicCmdReleaseID(id);
    buttons_.clear();
    if (IfToolBarSite* site = Site())
        site->DestroyToolBar(*this);
    shown_ = false;
}

std::string IfToolBarImpl::GetKey(uint32_t toolbarId)
{
    auto found = KeysById().find(toolbarId);
    return found == KeysById().end() ? std::string() : found->second;
}

uint32_t IfToolBarImpl::GetId(const std::string& key)
{
    auto found = IdsByKey().find(key);
    // Zero stands for an unknown key.
    return found == IdsByKey().end() ? 0 : found->second;
}
