#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vistrel {

class TGuideReader;

// The guide's logo address of each channel the window paints, matched as now and next are, so
// that painting a row never reads the database. Belongs to the main thread.
class TGuideLogoCache {
public:
    explicit TGuideLogoCache(TGuideReader& reader, size_t capacity = 4096);

    // Empty where no guide channel matches, it has no http(s) icon, or the database cannot be read.
    // Valid until the next call.
    const std::string& Logo(const std::optional<std::string>& tvgId, std::string_view name);
    // After an import or a removal, every channel is matched anew.
    void Clear();

private:
    TGuideReader& reader_;
    size_t capacity_;
    std::unordered_map<std::string, std::string> logos_;
};

} // namespace vistrel
