#pragma once

#include "languages/Gettext.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// The reader's own reasons, which the windows show translated (_() of the error); the parser's
// and the system's texts have no catalogue entry and are shown as they stand.
inline constexpr const char* kNotXmltvText = N_("The file is not an XMLTV guide.");
inline constexpr const char* kEndsEarlyText = N_("The guide ends early.");

struct TXmltvChannel {
    std::string Id;
    // The preferred language's names first, then the others in file order.
    std::vector<std::string> DisplayNames;
    std::vector<std::string> Icons;
};

struct TXmltvProgramme {
    std::string Channel;
    std::int64_t Start = 0;
    // 0 when the guide gives no end.
    std::int64_t Stop = 0;
    std::string Title;
    std::string SubTitle;
    std::string Description;
};

// Receives what the reader finds, in file order.
class IXmltvSink {
public:
    virtual ~IXmltvSink() = default;
    virtual void Channel(TXmltvChannel&& channel) = 0;
    virtual void Programme(TXmltvProgramme&& programme) = 0;
};

enum class TXmltvReadStatus {
    Complete,
    // Damaged after a point: everything up to it has been handed over.
    Incomplete,
    Cancelled,
    // Not readable, or not an XMLTV guide at all.
    Failed,
};

struct TXmltvReadResult {
    TXmltvReadStatus Status = TXmltvReadStatus::Complete;
    // Why the reading stopped early, from the XML parser or the file system.
    std::string Error;
};

struct TXmltvReadOptions {
    // Texts in this language (a code like "de" or "pt_BR") are preferred, then English, then the
    // first given.
    std::string Language;
    // Reading stops with Cancelled soon after this turns true.
    const std::atomic<bool>* Cancel = nullptr;
    // Bytes of the file consumed (compressed bytes for gzip) and its size, now and then.
    std::function<void(std::int64_t done, std::int64_t total)> OnProgress;
};

// Reads an XMLTV guide as a stream, plain or gzip-compressed, without holding the document in
// memory. Entities are never expanded and nothing outside the file is loaded.
TXmltvReadResult ReadXmltvFile(const std::string& path, IXmltvSink& sink,
                               const TXmltvReadOptions& options = {});
TXmltvReadResult ReadXmltvMemory(std::string_view bytes, IXmltvSink& sink,
                                 const TXmltvReadOptions& options = {});

} // namespace vistrel
