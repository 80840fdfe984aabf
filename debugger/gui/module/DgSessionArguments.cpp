/*
 * Sorts a session's arguments in one pass: options with a value go to a handler found in a map,
 * switches set a flag, and the rest goes to the back end in its original order. A flash loader is
 * spread over several options, which collect in request_ until the next "/prefix" or the end of
 * the list closes it.
 */
#include "debugger/gui/module/DgSessionArguments.h"

#include <algorithm>
#include <functional>
#include <map>

void DgSessionArguments::CloseRequest() {
    // A request whose range cannot be read is dropped.
    if (!request_.programPath.empty() && ParseFlashRange(request_, requestRange_)) flashLoaders_.push_back(request_);
    // Clearing both fields keeps one loader's arguments, macro or range from passing to the next.
    request_ = FlashLoaderDescription();
    requestRange_.clear();
}

void DgSessionArguments::Parse(const std::vector<std::string>& arguments) {
    setupMacros_.clear();
    plugins_.clear();
    backend_.clear();
    runTo_.clear();
    flashLoaders_.clear();
    request_ = FlashLoaderDescription();
    requestRange_.clear();
    hasProgramArguments_ = attach_ = mergex_ = false;

    using ValueOption = std::function<void(const std::string&)>;
    const std::map<std::string, ValueOption> valueOptions{
        {"/setup", [this](const std::string& value) { setupMacros_.push_back(value); }},
        {"/plugin",
         [this](const std::string& value) {
             std::string path = value;
             std::replace(path.begin(), path.end(), '/', '\\');
             // The comparison comes after the slashes are turned, so "a/b.dll" and "a\b.dll" count
             // as one plug-in.
             if (std::find(plugins_.begin(), plugins_.end(), path) == plugins_.end()) plugins_.push_back(path);
         }},
        {"/runto", [this](const std::string& value) { runTo_ = value; }},
        {"/prefix",
         [this](const std::string& value) {
             // The pending request must be closed before the new path is set. This also discards
             // loader options given ahead of the first "/prefix", since a request without a
             // program path is not kept.
             CloseRequest();
             request_.programPath = value;
         }},
        {"/prefixargs", [this](const std::string& value) { request_.arguments = value; }},
        {"/prefixrange", [this](const std::string& value) { requestRange_ = value; }},
        {"/prefixmacro", [this](const std::string& value) { request_.macroPath = value; }},
        {"/args",
         [this](const std::string& value) {
             hasProgramArguments_ = true;
             programArguments_ = value;
         }},
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (const auto option = valueOptions.find(argument); option != valueOptions.end()) {
            // The next argument is taken as the value whatever it looks like: "/runto", "/attach"
            // sets the location to "/attach" and leaves attach_ false.
            if (i + 1 < arguments.size()) option->second(arguments[++i]);
        } else if (argument == "/attach") {
            attach_ = true;
        } else if (argument == "/mergex") {
            mergex_ = true;
        } else {
            backend_.push_back(argument);
        }
    }
    CloseRequest();
}
