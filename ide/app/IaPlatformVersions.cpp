/*
 * Compares the version of each component listed in an XML description with the version its file
 * carries, stopping at the first entry that fails. Check expands the argument variables in the
 * description's path, loads it, finds the platform element and walks its component children in
 * document order. Messages go out through the show callback, and the result says whether the start
 * may go on.
 */
#include "ide/app/IaPlatformVersions.h"

#include "common/resources/ResFormat.h"
#include "common/resources/ResString.h"
#include "common/shellkit/IfArgVars.h"
#include "ide/app/IaFileVersion.h"
#include "ide/app/IaResources.h"
#include "platform/PathCase.h"
#include "platform/Paths.h"
#include "platform/xmlkit/PxXmlFileLoader.h"

namespace {

std::string Expanded(std::string text)
{
    std::string failed;
    IfExpandSingleArgVars(text, false, failed);
    return text;
}

// A component's named value: as a child element, as the description's writers may also give
// it as an attribute.
bool Value(const PxXmlNode& node, const char* name, std::string& out)
{
    return node.GetValue(name, out) || node.GetAttribute(name, out);
}

}  // namespace

bool IaPlatformVersions::Check(const std::string& description, const Show& show)
{
    using namespace IaRes;
    const std::string path = Expanded(description);
    PxXmlFileLoader loader;
    if (!loader.Load(platform::FindPathIgnoringCase(platform::ToPosixPath(path)))) {
        show(ResFormatStr(ResFormat(kStrNoPlatformFile) % path));
        return true;
    }
    const std::string advice = ResString(kStrPlatformAdvice);
    PxXmlNode platformNode = loader.RootElement();
    if (platformNode && platformNode.Name() != "platform")
        platformNode = platformNode.NextSibling("platform");
    if (!platformNode) {
        show(ResFormatStr(ResFormat(kStrBadPlatformFile) % path % advice));
        return false;
    }
    for (PxXmlNode component = platformNode.FirstChild("component"); component; component = component.NextSibling("component")) {
        std::string file, required, optional;
        // An entry lacking one of the three values ends the check as malformed, even when earlier
        // components matched.
        if (!Value(component, "path", file) || !Value(component, "version", required) || !Value(component, "optional", optional)) {
            show(ResFormatStr(ResFormat(kStrBadPlatformFile) % path % advice));
            return false;
        }
        file = Expanded(file);
        std::string actual = file.empty() ? std::string() : IaFileVersion(platform::FindPathIgnoringCase(platform::ToPosixPath(file)));
        // Three numbers are compared, as text: the fourth is the build's own.
        if (const auto dot = actual.rfind('.'); dot != std::string::npos)
            actual.erase(dot);
        if (actual != required && (!actual.empty() || optional == "no")) {
            show(ResFormatStr(ResFormat(kStrWrongComponent) % file % advice));
            return false;
        }
    }
    return true;
}
