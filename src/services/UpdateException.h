#pragma once

#include "core/Placeholders.h"
#include "platform/Exception.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vistrel {

// A failed download or installation of a new program version; the message is shown to the user.
class EUpdateException : public Exception {
public:
    using Exception::Exception;

    // A message made of one of the service's own texts, whose "%s" placeholders take the values in
    // order; the text is shown translated, the values as they stand.
    EUpdateException(std::string format, std::vector<std::string> values)
        : Exception(Fill(format, values)), format_(std::move(format)), values_(std::move(values)) {}

    // The untranslated text with its placeholders; empty for a message that is shown as it stands.
    const std::string& Format() const { return format_; }
    const std::vector<std::string>& Values() const { return values_; }

private:
    static std::string Fill(std::string_view format, const std::vector<std::string>& values) {
        return FillPlaceholders(format, std::vector<std::string_view>(values.begin(), values.end()));
    }

    std::string format_;
    std::vector<std::string> values_;
};

} // namespace vistrel
