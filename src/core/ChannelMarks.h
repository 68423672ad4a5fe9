#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vistrel {

// Why a channel's address did not play, and when (seconds since 1970, UTC).
struct TChannelMark {
    std::string Reason;
    std::int64_t Time = 0;

    friend bool operator==(const TChannelMark&, const TChannelMark&) = default;
};

// The channels that did not play, keyed by their address, kept in one small file of the data
// folder. Reading is tolerant: a damaged or missing file gives no marks, and a mark without an
// address is skipped. Changes stay in memory until Save, which replaces the file atomically.
// Main thread only.
class TChannelMarks {
public:
    // An empty path keeps the marks in memory only.
    explicit TChannelMarks(std::string path = {});

    // Forgets the marks in memory and reads the file again.
    void Load();
    // Writes the file unless nothing changed since the last Load or Save; false when it could not
    // be written (the old file stays whole).
    bool Save();

    // Null when the address has no mark.
    const TChannelMark* Find(std::string_view link) const;
    void Set(const std::string& link, TChannelMark mark);
    // False when the address had no mark.
    bool Clear(const std::string& link);
    size_t Count() const { return marks_.size(); }
    // The exact bytes Save writes: marks ordered by address, so the file does not churn.
    std::string Format() const;
    const std::string& Path() const { return path_; }

    // Called after each change of an address's mark.
    std::function<void(const std::string& link)> OnChanged;

private:
    struct THash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::string path_;
    std::unordered_map<std::string, TChannelMark, THash, std::equal_to<>> marks_;
    bool changed_ = false;
};

// The program's marks in "<DataFolder>marks.xml", read on the first call.
TChannelMarks& GetChannelMarks();
// Frees them; every change was written when it was made. Safe when they were never created.
void DestroyChannelMarks();

} // namespace vistrel
