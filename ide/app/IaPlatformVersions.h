#pragma once
#include <functional>
#include <string>

// The check of the installed components against the platform description
// ("$ZT_DIR$\common\config\PlatformVersions.xml"): each component's version note must give the
// required version. An unreadable description is reported and passes; a malformed one or a
// component of another version is reported and refuses the start.
struct IaPlatformVersions {
    static constexpr const char* kDescription = "$ZT_DIR$\\common\\config\\PlatformVersions.xml";
    // Shows one message (with an OK button).
    using Show = std::function<void(const std::string& text)>;

    // `description` may hold argument variables and either separator.
    static bool Check(const std::string& description, const Show& show);
};
