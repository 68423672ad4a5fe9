#pragma once

#include "platform/SystemQueries.h"
#include "system/FileElementDataCache.h"
#include "system/SystemElement.h"

#include <cstdint>
#include <string>

namespace vistrel {

// One file of the system, named by a path or a command line in one of the forms in which Windows
// stores references to programs, resolved to the file's full path.
class TFileElement : public TSystemElement {
public:
    // Resolves the text on this machine's system, with the process-wide file data cache.
    explicit TFileElement(const std::string& text);
    TFileElement(const std::string& text, const platform::ISystemQueries& system,
                 TFileElementDataCache& cache);

    // The full path, without quotes and arguments, environment variables expanded; empty for an
    // empty text; as far as it could be resolved otherwise.
    const std::string& FileName() const { return fileName_; }
    const std::string& Description() const { return description_; }
    const std::string& FileVersion() const { return fileVersion_; }
    const std::string& CompanyName() const { return companyName_; }
    // In bytes; -1 when the file's attributes cannot be read, 0 for an empty text.
    std::int64_t Size() const { return size_; }

private:
    std::string fileName_;
    std::string description_;
    std::string fileVersion_;
    std::string companyName_;
    std::int64_t size_ = 0;
};

} // namespace vistrel
