#pragma once

#include <functional>
#include <string>

namespace vistrel {

// Lets tests of the start-up sequence see which program files are read and written, in order.
// Every attempt to read a directory file or a settings file and every write of the user's files is
// reported with its full path; without an observer nothing happens.
enum class FileAccess { Read, Write };

using FileAccessObserver = std::function<void(FileAccess, const std::string& path)>;

void SetFileAccessObserver(FileAccessObserver observer);
void ReportFileAccess(FileAccess access, const std::string& path);

} // namespace vistrel
