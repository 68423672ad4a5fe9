/*
 * Builds both files in memory and writes each one in a single call. WriteSyntheticDirectory first
 * sorts every channel into one country and one category by hashing its number with Mix. It then
 * emits the country file, with a generated name and an embedded icon for each country, followed by
 * the category file, with numbered subjects and a final Others group. A given shape always yields
 * the same bytes, because every choice comes from Mix of fixed numbers.
 */
#pragma once

// Writes a synthetic channel directory (countries.xml and categories.xml) shaped like the large
// directories people use: channels spread over countries with a flag icon each, and over subject
// categories plus "Others". Shared by the make_directory tool and the directory benchmark.

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vistrel::tools {

// countries and categories serve as divisors when channels are distributed, so both must be above
// zero.
struct DirectoryShape {
    int channels = 10000;
    int countries = 200;
    int categories = 30; // named ones; "Others" comes on top
};

namespace detail {

// Scrambles a 32-bit value with alternating shifts, XORs and multiplications, so that neighbouring
// inputs give unrelated outputs; unsigned overflow wraps by definition.
inline std::uint32_t Mix(std::uint32_t value) {
    value ^= value >> 16;
    value *= 0x7feb352dU;
    value ^= value >> 15;
    value *= 0x846ca68bU;
    value ^= value >> 16;
    return value;
}

// Appends the low 16 bits little-endian, low byte first; Put32 writes its low half first, which
// gives four little-endian bytes.
inline void Put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

inline void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A 16x16 32-bit icon in two colours, different for every country.
inline std::string FlagIcon(int country) {
    constexpr unsigned size = 16;
    // The image holds the 40-byte header, 16x16 pixels of 4 bytes each and a mask of 16 rows
    // padded to 4 bytes each: 40 + 1024 + 64 = 1128 bytes.
    constexpr std::uint32_t imageBytes = 40 + size * size * 4 + size * 4;
    std::string out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    out += static_cast<char>(size);
    out += static_cast<char>(size);
    out += '\0';
    out += '\0';
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, imageBytes);
    // The image starts after the 6-byte header and the 16-byte entry written before it, at offset
    // 6 + 16 = 22.
    Put32(out, 22);
    // BITMAPINFOHEADER: the height counts the colour image and the mask.
    Put32(out, 40);
    Put32(out, size);
    Put32(out, size * 2);
    Put16(out, 1);
    Put16(out, 32);
    for (int i = 0; i < 6; ++i) {
        Put32(out, 0);
    }
    // The top byte of each colour is set so that every pixel is opaque. The inputs country * 2 + 1
    // and country * 2 + 2 give each country two hash inputs of its own.
    std::uint32_t top = Mix(static_cast<std::uint32_t>(country) * 2 + 1) | 0xFF000000U;
    std::uint32_t bottom = Mix(static_cast<std::uint32_t>(country) * 2 + 2) | 0xFF000000U;
    for (unsigned row = 0; row < size; ++row) {
        for (unsigned column = 0; column < size; ++column) {
            // Bitmap rows are stored from the bottom up, so the first eight rows written form the
            // lower half.
            Put32(out, row < size / 2 ? bottom : top);
        }
    }
    out.append(size * 4, '\0');
    return out;
}

// Base64 in lines of 76 characters, indented, as the files people exchange have it.
inline std::string Base64Lines(const std::string& bytes, const std::string& indent) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string plain;
    // Each pass packs up to three bytes into 24 bits and writes four characters, padding with '='
    // where bytes are missing. For example, the 1150-byte icon (22 + 1128) gives 383 full groups
    // and then one lone byte that ends in "==", 1536 characters in all.
    for (size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t value = static_cast<unsigned char>(bytes[i]) << 16;
        size_t left = bytes.size() - i;
        if (left > 1) {
            value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        if (left > 2) {
            value |= static_cast<unsigned char>(bytes[i + 2]);
        }
        plain += alphabet[(value >> 18) & 63];
        plain += alphabet[(value >> 12) & 63];
        plain += left > 1 ? alphabet[(value >> 6) & 63] : '=';
        plain += left > 2 ? alphabet[value & 63] : '=';
    }
    std::string out;
    // Every line of up to 76 characters is preceded by a newline and the indent, so the result
    // begins with a line break and ends without one. The 1536 characters make 20 full lines and
    // one of 16, and empty input gives an empty string.
    for (size_t i = 0; i < plain.size(); i += 76) {
        out += '\n';
        out += indent;
        out += plain.substr(i, 76);
    }
    return out;
}

inline std::string CountryName(int country) {
    static const char* const syllables[] = {"ka", "ri", "sto", "mel", "an",  "dor", "vi",
                                            "lu", "ne", "sa",  "to",  "ber", "gal", "is",
                                            "mo", "ra", "tia", "que", "zen", "pol"};
    // Three base-20 digits of the hash pick the syllables; the number appended after a space keeps
    // the names distinct even when the syllables repeat.
    std::uint32_t value = Mix(static_cast<std::uint32_t>(country) + 7);
    std::string name;
    for (int part = 0; part < 3; ++part) {
        name += syllables[value % 20];
        value /= 20;
    }
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name + " " + std::to_string(country);
}

inline void AppendChannel(std::string& out, const std::string& indent, int channel) {
    out += indent;
    out += "<channel><name>";
    out += "Channel " + std::to_string(channel);
    // A few names carry an entity, as names with "&" do in real files.
    out += channel % 50 == 0 ? " News &amp; Weather" : " TV";
    out += "</name><link>http://stream.example/live/" + std::to_string(channel) +
           "/index.m3u8</link></channel>\n";
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    // A failed open leaves the stream failed, so the single check after the write covers both
    // opening and writing.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace detail

// Writes <folder>countries.xml and <folder>categories.xml; the folder ends with '/'.
inline void WriteSyntheticDirectory(const std::string& folder, const DirectoryShape& shape) {
    using namespace detail;
    std::vector<std::vector<int>> byCountry(static_cast<size_t>(shape.countries));
    // One extra slot, at index shape.categories, holds Others, so the named categories keep
    // indices 0 to categories - 1.
    std::vector<std::vector<int>> byCategory(static_cast<size_t>(shape.categories) + 1);
    for (int channel = 0; channel < shape.channels; ++channel) {
        // Country and category come from different bits of one hash, so each file lists every
        // channel exactly once.
        std::uint32_t value = Mix(static_cast<std::uint32_t>(channel));
        byCountry[value % static_cast<std::uint32_t>(shape.countries)].push_back(channel);
        // About one channel in ten has no subject and goes to "Others".
        size_t category = (value >> 16) % 10 == 0
                              ? static_cast<size_t>(shape.categories)
                              : (value >> 8) % static_cast<std::uint32_t>(shape.categories);
        byCategory[category].push_back(channel);
    }

    std::string countries = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<countries>\n";
    for (int country = 0; country < shape.countries; ++country) {
        countries += "  <country name=\"" + CountryName(country) + "\">\n    <icon>\n      <data>";
        countries += Base64Lines(FlagIcon(country), "        ");
        countries += "\n      </data>\n    </icon>\n";
        for (int channel : byCountry[static_cast<size_t>(country)]) {
            AppendChannel(countries, "    ", channel);
        }
        countries += "  </country>\n";
    }
    countries += "</countries>\n";
    WriteFile(folder + "countries.xml", countries);

    std::string categories = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<categories>\n";
    for (size_t category = 0; category < byCategory.size(); ++category) {
        // The last slot becomes Others; the others are named Subject 1 upward, one above their
        // index.
        std::string name = category == static_cast<size_t>(shape.categories)
                               ? "Others"
                               : "Subject " + std::to_string(category + 1);
        categories += "  <category name=\"" + name + "\">\n";
        for (int channel : byCategory[category]) {
            AppendChannel(categories, "    ", channel);
        }
        categories += "  </category>\n";
    }
    categories += "</categories>\n";
    WriteFile(folder + "categories.xml", categories);
}

} // namespace vistrel::tools
