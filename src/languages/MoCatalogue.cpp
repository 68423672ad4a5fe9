/*
 * Reads gettext .mo catalogues. ReadFile loads a regular file of bounded size and Parse hands the
 * bytes to Index. Index checks the header, validates every string descriptor and builds the
 * message map from the kept bytes. Find and FindPlural look texts up in that map; FindPlural
 * chooses a form with the rule taken from the catalogue's header entry. DeclaresUtf8 reads that
 * header's Content-Type line.
 */
#include "languages/MoCatalogue.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace vistrel {

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
// The header is seven 32-bit words: magic, revision, string count, the two table offsets, and the
// hash table's size and offset, which are not read here.
constexpr std::size_t kHeaderSize = 28;
// No real catalogue comes near this; a larger file is not read into memory.
constexpr std::uintmax_t kLargestCatalogue = 64u * 1024u * 1024u;

// Reads four bytes at offset in the file's byte order; the caller must have checked that they lie
// inside bytes. Bytes 01 02 03 04 give 0x04030201 in little-endian order and 0x01020304 in
// big-endian order.
std::uint32_t ReadWord(const std::string& bytes, std::size_t offset, bool bigEndian) {
    auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i]));
    };
    if (bigEndian) {
        return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    }
    return byte(3) << 24 | byte(2) << 16 | byte(1) << 8 | byte(0);
}

std::string ToUpperAscii(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    return upper;
}

} // namespace

std::unique_ptr<TMoCatalogue> TMoCatalogue::Parse(std::string bytes) {
    std::unique_ptr<TMoCatalogue> catalogue(new TMoCatalogue(std::move(bytes)));
    // Index fails on any malformed table, and then the half-built catalogue is dropped.
    if (!catalogue->Index()) {
        return nullptr;
    }
    return catalogue;
}

std::unique_ptr<TMoCatalogue> TMoCatalogue::ReadFile(const std::string& path) {
    std::error_code error;
    // A folder, a pipe or a device is never a catalogue; reading a pipe could block for ever.
    if (!std::filesystem::is_regular_file(path, error)) {
        return nullptr;
    }
    std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kLargestCatalogue) {
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return nullptr;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A read shorter than the size found before, such as a file cut short meanwhile, gives no
    // catalogue.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        return nullptr;
    }
    return Parse(std::move(bytes));
}

bool TMoCatalogue::Index() {
    const std::string& bytes = bytes_;
    if (bytes.size() < kHeaderSize) {
        return false;
    }
    bool bigEndian;
    // The magic read in either byte order decides how every later word is read.
    if (ReadWord(bytes, 0, false) == kMagic) {
        bigEndian = false;
    } else if (ReadWord(bytes, 0, true) == kMagic) {
        bigEndian = true;
    } else {
        return false;
    }
    // Major revisions 0 and 1 share the tables read here; a later one may not.
    if ((ReadWord(bytes, 4, bigEndian) >> 16) > 1) {
        return false;
    }
    const std::uint64_t count = ReadWord(bytes, 8, bigEndian);
    const std::uint64_t originals = ReadWord(bytes, 12, bigEndian);
    const std::uint64_t translations = ReadWord(bytes, 16, bigEndian);
    const std::uint64_t size = bytes.size();
    // Each table holds count descriptors of 8 bytes (length, offset); with 64-bit sums even the
    // largest count cannot wrap. For example, a count of 2 with the originals at 28 needs a size
    // of at least 44.
    if (originals + count * 8 > size || translations + count * 8 > size) {
        return false;
    }

    // A string is valid when it and its terminating NUL lie inside the data.
    auto stringAt = [&](std::uint64_t descriptor, std::string_view& out) {
        const std::uint64_t length = ReadWord(bytes, static_cast<std::size_t>(descriptor), bigEndian);
        const std::uint64_t offset = ReadWord(bytes, static_cast<std::size_t>(descriptor + 4), bigEndian);
        // offset + length must be an index inside the data that holds the NUL. For example, length
        // 3 at offset 40 needs size above 43 and bytes[43] equal to '\0'.
        if (offset + length >= size || bytes[static_cast<std::size_t>(offset + length)] != '\0') {
            return false;
        }
        out = std::string_view(bytes).substr(static_cast<std::size_t>(offset),
                                             static_cast<std::size_t>(length));
        return true;
    };
    // Plural entries hold their forms one after another, NUL-separated; the key is the singular.
    auto firstForm = [](std::string_view text) { return text.substr(0, text.find('\0')); };

    messages_.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string_view original;
        std::string_view translation;
        if (!stringAt(originals + i * 8, original) || !stringAt(translations + i * 8, translation)) {
            // One bad descriptor rejects the whole catalogue.
            messages_.clear();
            return false;
        }
        // The entry with an empty original is the header, which carries Content-Type and the
        // plural rule.
        if (original.empty()) {
            header_ = translation;
            continue;
        }
        // An empty translation is not entered, so Find treats that text as untranslated.
        if (!firstForm(translation).empty()) {
            messages_.emplace(firstForm(original), translation);
        }
    }
    // Without a header entry, header_ stays empty and the rule is made from an empty header.
    pluralRule_ = TPluralRule::FromHeader(header_);
    return true;
}

std::optional<std::string_view> TMoCatalogue::Find(std::string_view text) const {
    auto found = messages_.find(text);
    if (found == messages_.end()) {
        return std::nullopt;
    }
    // Only the first form is returned, so a plural entry gives its singular translation.
    return found->second.substr(0, found->second.find('\0'));
}

std::optional<std::string_view> TMoCatalogue::FindPlural(std::string_view text, unsigned long n) const {
    auto found = messages_.find(text);
    if (found == messages_.end()) {
        return std::nullopt;
    }
    std::string_view forms = found->second;
    // Form k is reached by skipping k NUL-separated forms, so "file\0files" with form 1 gives
    // "files". A form beyond those the entry holds, or an empty form, gives nothing.
    for (int form = pluralRule_.FormFor(n); form > 0; --form) {
        std::size_t end = forms.find('\0');
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        forms.remove_prefix(end + 1);
    }
    forms = forms.substr(0, forms.find('\0'));
    return forms.empty() ? std::nullopt : std::optional<std::string_view>(forms);
}

bool TMoCatalogue::DeclaresUtf8() const {
    std::string_view rest = header_;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string line = ToUpperAscii(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Header lines are compared in upper case, and the first Content-Type line decides. A
        // header without one counts as not UTF-8.
        if (line.rfind("CONTENT-TYPE:", 0) == 0) {
            return line.find("CHARSET=UTF-8") != std::string::npos;
        }
    }
    return false;
}

} // namespace vistrel
