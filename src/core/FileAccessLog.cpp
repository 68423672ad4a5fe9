/*
 * Holds the single observer in a function-local static, created on first use; ReportFileAccess
 * calls it only when one has been set.
 */
#include "core/FileAccessLog.h"

#include <utility>

namespace vistrel {

namespace {
FileAccessObserver& Observer() {
    static FileAccessObserver observer;
    return observer;
}
} // namespace

void SetFileAccessObserver(FileAccessObserver observer) {
    Observer() = std::move(observer);
}

void ReportFileAccess(FileAccess access, const std::string& path) {
    if (const FileAccessObserver& observer = Observer()) {
        observer(access, path);
    }
}

} // namespace vistrel
