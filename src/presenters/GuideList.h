#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vistrel {

// One guide the user added: a local XMLTV file or an http(s) address, and when it was last read.
struct TGuideSource {
    std::string Source;
    std::int64_t LastUpdate = 0;

    bool operator==(const TGuideSource&) const = default;
};

// True for guides that are fetched from an http(s) address (and so update themselves).
bool IsGuideAddress(const std::string& source);

// The guides the user added, kept in their own small file beside the guide database: the database
// is only a cache and may have to be made anew, and then its guides are read again from here.
class TGuideList {
public:
    explicit TGuideList(std::string path);

    // A missing or unreadable file is an empty list.
    void Load();
    // Writes the whole file atomically; false when it could not be written.
    bool Save() const;

    const std::vector<TGuideSource>& Sources() const { return sources_; }
    const TGuideSource* Find(const std::string& source) const;
    // False when the source is in the list already.
    bool Add(const std::string& source);
    void Remove(const std::string& source);
    void SetLastUpdate(const std::string& source, std::int64_t time);

    // Playlist guide addresses the user was asked about once, so that the question is not repeated.
    bool WasOffered(const std::string& address) const;
    void SetOffered(const std::string& address);

private:
    std::string path_;
    std::vector<TGuideSource> sources_;
    std::vector<std::string> offered_;
};

} // namespace vistrel
