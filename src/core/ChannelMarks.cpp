/*
 * Keeps the user's marks on channels, each a reason and a time keyed by link. Load fills them from
 * an XML file, and Save writes them back whole by replacing the file atomically. Set and Clear
 * change the marks, set the changed flag and call OnChanged with the link; Save writes only while
 * that flag is set and clears it once the write succeeds. Format sorts entries by link, so the
 * same marks give the same file. GetChannelMarks creates one program-wide instance on first use,
 * removing leftover temporary files before loading.
 */
#include "core/ChannelMarks.h"

#include "core/FileAccessLog.h"
#include "core/Settings.h"
#include "core/XmlReader.h"
#include "core/XmlWriter.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace vistrel {

namespace {
constexpr std::string_view kLineEnd = "\r\n";

// Whole seconds as decimal digits; anything else reads as no time at all.
std::int64_t ParseTime(std::string_view text) {
    std::int64_t value = 0;
    auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text, trailing characters, overflow and negative numbers all give 0; "42s" stops
    // before the 's' and so reads as 0.
    if (text.empty() || error != std::errc() || stop != text.data() + text.size() || value < 0) {
        return 0;
    }
    return value;
}
} // namespace

TChannelMarks::TChannelMarks(std::string path) : path_(std::move(path)) {}

void TChannelMarks::Load() {
    // Cleared first, so a missing path or an unreadable file leaves no marks rather than the old
    // ones.
    marks_.clear();
    changed_ = false;
    if (path_.empty()) {
        return;
    }
    ReportFileAccess(FileAccess::Read, path_);
    pugi::xml_document document;
    if (!LoadXmlFile(path_, document)) {
        return;
    }
    // One buffer handed to ElementTextView for every mark instead of a new one each time.
    std::string joined;
    for (pugi::xml_node element : document.document_element().children()) {
        if (element.type() != pugi::node_element) {
            continue;
        }
        std::string link = ElementText(FindChildNoCase(element, "link"));
        // Elements without a link are skipped, since the link is the key.
        if (link.empty()) {
            continue;
        }
        TChannelMark mark;
        mark.Reason = ElementText(FindChildNoCase(element, "reason"));
        mark.Time = ParseTime(ElementTextView(FindChildNoCase(element, "time"), joined));
        // The first mark of an address counts, as the first element of a name does elsewhere.
        marks_.try_emplace(std::move(link), std::move(mark));
    }
}

std::string TChannelMarks::Format() const {
    // Pointers into the marks are sorted instead of copies, so ordering them copies no reason
    // text.
    std::vector<const std::pair<const std::string, TChannelMark>*> ordered;
    ordered.reserve(marks_.size());
    for (const auto& entry : marks_) {
        ordered.push_back(&entry);
    }
    std::sort(ordered.begin(), ordered.end(),
              [](auto* left, auto* right) { return left->first < right->first; });

    std::string out(kXmlFileStart);
    out += kLineEnd;
    // With no marks the file still gets its root element, as an open tag followed by a close tag.
    if (ordered.empty()) {
        out += "<marks></marks>";
        out += kLineEnd;
        return out;
    }
    out += "<marks>";
    out += kLineEnd;
    for (const auto* entry : ordered) {
        out += "  <mark>";
        out += kLineEnd;
        out += "    ";
        AppendTextElement(out, "link", entry->first);
        out += kLineEnd;
        out += "    ";
        AppendTextElement(out, "reason", entry->second.Reason);
        out += kLineEnd;
        out += "    ";
        AppendTextElement(out, "time", std::to_string(entry->second.Time));
        out += kLineEnd;
        out += "  </mark>";
        out += kLineEnd;
    }
    out += "</marks>";
    out += kLineEnd;
    return out;
}

bool TChannelMarks::Save() {
    // No path, or no change since the last load or successful save: nothing is written and success
    // is reported.
    if (path_.empty() || !changed_) {
        return true;
    }
    ReportFileAccess(FileAccess::Write, path_);
    if (!platform::WriteFileAtomically(path_, Format())) {
        return false;
    }
    // Left set when the write fails, so the next Save tries again.
    changed_ = false;
    return true;
}

const TChannelMark* TChannelMarks::Find(std::string_view link) const {
    auto found = marks_.find(link);
    return found == marks_.end() ? nullptr : &found->second;
}

void TChannelMarks::Set(const std::string& link, TChannelMark mark) {
    marks_.insert_or_assign(link, std::move(mark));
    changed_ = true;
    if (OnChanged) {
        OnChanged(link);
    }
}

bool TChannelMarks::Clear(const std::string& link) {
    if (marks_.erase(link) == 0) {
        return false;
    }
    changed_ = true;
    if (OnChanged) {
        OnChanged(link);
    }
    return true;
}

namespace {
std::unique_ptr<TChannelMarks>& ProgramMarks() {
    static std::unique_ptr<TChannelMarks> marks;
    return marks;
}
} // namespace

TChannelMarks& GetChannelMarks() {
    std::unique_ptr<TChannelMarks>& marks = ProgramMarks();
    if (!marks) {
        marks = std::make_unique<TChannelMarks>(GetSettings().DataFolder() + "marks.xml");
        platform::RemoveLeftoverTemporaryFiles(marks->Path());
        marks->Load();
    }
    return *marks;
}

void DestroyChannelMarks() {
    ProgramMarks().reset();
}

} // namespace vistrel
