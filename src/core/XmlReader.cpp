#include "core/XmlReader.h"

#include "core/TextCompare.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace vistrel {

namespace {
// Element text is stored in the element's own value instead of a child node: fewer nodes to build
// and to walk in directories of hundreds of thousands of channels.
constexpr unsigned int kParseOptions = pugi::parse_default | pugi::parse_embed_pcdata;

struct TEncoding {
    bool supported = true;
    pugi::xml_encoding pugi = pugi::encoding_utf8;
    std::string charset; // an 8-bit encoding to convert with ICU; empty when pugixml reads the bytes
};

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && bytes.compare(0, prefix.size(), prefix) == 0;
}

// The value of encoding="..." in a leading <?xml ...?> declaration, lower-cased; empty when none.
std::string DeclaredEncoding(std::string_view bytes) {
    if (!StartsWith(bytes, "<?xml")) {
        return {};
    }
    // A declaration is short; a file without its end is not read as one.
    std::string_view declaration = bytes.substr(0, std::min<size_t>(bytes.size(), 1024));
    size_t declarationEnd = declaration.find("?>");
    if (declarationEnd == std::string_view::npos) {
        return {};
    }
    declaration = declaration.substr(0, declarationEnd);
    size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) {
        return {};
    }
    at += std::strlen("encoding");
    auto skipSpace = [&] {
        while (at < declaration.size() && std::strchr(" \t\r\n", declaration[at]) != nullptr) {
            ++at;
        }
    };
    skipSpace();
    if (at >= declaration.size() || declaration[at] != '=') {
        return {};
    }
    ++at;
    skipSpace();
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) {
        return {};
    }
    char quote = declaration[at++];
    size_t end = declaration.find(quote, at);
    if (end == std::string_view::npos) {
        return {};
    }
    return AsciiLowered(declaration.substr(at, end - at));
}

TEncoding DetectEncoding(std::string_view bytes) {
    TEncoding result;
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        return result;
    }
    // UTF-32 is not among the encodings the program reads, with or without byte-order mark.
    if (StartsWith(bytes, std::string_view("\xFF\xFE\0\0", 4)) ||
        StartsWith(bytes, std::string_view("\0\0\xFE\xFF", 4)) ||
        StartsWith(bytes, std::string_view("<\0\0\0", 4)) ||
        StartsWith(bytes, std::string_view("\0\0\0<", 4))) {
        result.supported = false;
        return result;
    }
    if (StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, std::string_view("<\0?\0", 4))) {
        result.pugi = pugi::encoding_utf16_le;
        return result;
    }
    if (StartsWith(bytes, "\xFE\xFF") || StartsWith(bytes, std::string_view("\0<\0?", 4))) {
        result.pugi = pugi::encoding_utf16_be;
        return result;
    }
    std::string declared = DeclaredEncoding(bytes);
    // A declaration read as 8-bit text shows the file is 8-bit whatever it claims; UTF-8 is also
    // what a file without a declared encoding is taken as here.
    if (declared.empty() || declared == "utf-8" || declared == "utf8" || StartsWith(declared, "utf-16") ||
        StartsWith(declared, "utf-32") || StartsWith(declared, "ucs-")) {
        return result;
    }
    if (declared == "iso-8859-1" || declared == "latin1") {
        result.pugi = pugi::encoding_latin1;
        return result;
    }
    result.charset = declared;
    return result;
}

// Converts 8-bit text in the named encoding to UTF-8 in a buffer from malloc; nullptr when ICU
// does not know the encoding.
char* ConvertToUtf8(std::string_view bytes, const std::string& charset, size_t& length) {
    if (bytes.size() > static_cast<size_t>(INT32_MAX / 4)) {
        return nullptr;
    }
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = ucnv_convert("UTF-8", charset.c_str(), nullptr, 0, bytes.data(),
                                  static_cast<int32_t>(bytes.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return nullptr;
    }
    auto* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(needed) + 1));
    if (buffer == nullptr) {
        return nullptr;
    }
    status = U_ZERO_ERROR;
    ucnv_convert("UTF-8", charset.c_str(), buffer, needed + 1, bytes.data(),
                 static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) {
        std::free(buffer);
        return nullptr;
    }
    length = static_cast<size_t>(needed);
    return buffer;
}

// Parses a buffer from malloc, which pugixml takes over (and frees) whatever the outcome.
bool ParseOwnedBuffer(char* buffer, size_t length, std::string_view original, pugi::xml_document& document) {
    TEncoding encoding = DetectEncoding(original);
    if (!encoding.supported) {
        std::free(buffer);
        return false;
    }
    if (!encoding.charset.empty()) {
        size_t converted = 0;
        char* utf8 = ConvertToUtf8(original, encoding.charset, converted);
        std::free(buffer);
        if (utf8 == nullptr) {
            return false;
        }
        buffer = utf8;
        length = converted;
        encoding.pugi = pugi::encoding_utf8;
    }
    pugi::xml_parse_result result =
        document.load_buffer_inplace_own(buffer, length, kParseOptions, encoding.pugi);
    if (!result || !document.document_element()) {
        document.reset();
        return false;
    }
    return true;
}

constexpr long kLargestSizeHint = 1L << 30;

// The whole file in a buffer from malloc; nullptr when it cannot be opened or read.
char* ReadWholeFile(const std::string& path, size_t& length) {
    // Only a regular file: a folder has no content, and a pipe or device could block or never end.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return nullptr;
    }
    // The size is a hint only: the file may change while it is read. One byte more lets the read
    // of a file of exactly that size end without growing the buffer.
    size_t capacity = 4096;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        if (size > 0 && size < kLargestSizeHint) {
            capacity = static_cast<size_t>(size) + 1;
        }
        std::rewind(file);
    }
    auto* buffer = static_cast<char*>(std::malloc(capacity));
    length = 0;
    while (buffer != nullptr) {
        if (length == capacity) {
            capacity *= 2;
            auto* grown = static_cast<char*>(std::realloc(buffer, capacity));
            if (grown == nullptr) {
                std::free(buffer);
                buffer = nullptr;
                break;
            }
            buffer = grown;
        }
        size_t got = std::fread(buffer + length, 1, capacity - length, file);
        length += got;
        if (got == 0) {
            break;
        }
    }
    bool failed = std::ferror(file) != 0 || buffer == nullptr;
    std::fclose(file);
    if (failed) {
        std::free(buffer);
        return nullptr;
    }
    return buffer;
}
} // namespace

bool LoadXmlFile(const std::string& path, pugi::xml_document& document) {
    size_t length = 0;
    XmlBytes bytes = ReadXmlFileBytes(path, length);
    if (!bytes) {
        document.reset();
        return false;
    }
    return ParseXmlBytes(std::move(bytes), length, document);
}

XmlBytes ReadXmlFileBytes(const std::string& path, size_t& length) {
    length = 0;
    return XmlBytes(ReadWholeFile(path, length));
}

bool ParseXmlBytes(XmlBytes bytes, size_t length, pugi::xml_document& document) {
    document.reset();
    char* buffer = bytes.release();
    return ParseOwnedBuffer(buffer, length, std::string_view(buffer, length), document);
}

bool ReadsAsPlainUtf8(std::string_view bytes) {
    TEncoding encoding = DetectEncoding(bytes);
    return encoding.supported && encoding.pugi == pugi::encoding_utf8 && encoding.charset.empty();
}

pugi::xml_node FindChildNoCase(pugi::xml_node parent, std::string_view name) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && EqualsAsciiNoCase(child.name(), name)) {
            return child;
        }
    }
    return {};
}

std::string_view AttributeNoCase(pugi::xml_node element, std::string_view name) {
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        if (EqualsAsciiNoCase(attribute.name(), name)) {
            return attribute.value();
        }
    }
    return {};
}

std::string ElementText(pugi::xml_node element) {
    std::string joined;
    std::string_view text = ElementTextView(element, joined);
    return text.data() == joined.data() ? std::move(joined) : std::string(text);
}

std::string_view ElementTextView(pugi::xml_node element, std::string& joined) {
    pugi::xml_node child = element.first_child();
    if (!child) {
        // The common case: the text alone, kept in the element itself.
        return element.value();
    }
    joined = element.value();
    for (; child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            joined += child.value();
        }
    }
    return joined;
}

} // namespace vistrel
