#include "system/WebBrowser.h"

#include "system/FileElement.h"

namespace vistrel {

bool OpenInBrowser(const std::string& link) {
    return OpenInBrowser(link, platform::GetSystemQueries(), GetFileDataCache());
}

bool OpenInBrowser(const std::string& link, const platform::ISystemQueries& system,
                   TFileElementDataCache& cache) {
    std::optional<std::string> command = system.DefaultBrowserCommand();
    if (!command) {
        return false;
    }
    TFileElement browser(*command, system, cache);
    if (browser.FileName().empty() || (!link.empty() && link.front() == '-')) {
        return false;
    }
    return system.StartDetached(browser.FileName(), link);
}

} // namespace vistrel
