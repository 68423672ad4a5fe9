#include "core/DirectoryScanner.h"
#include "core/TextCompare.h"

#include "core/Base64.h"
#include "core/BulkStore.h"
#include "core/XmlReader.h"
#include "platform/Utf8.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vistrel {

namespace {

// The character classes of the XML parser behind the full reading. Bytes from 0x80 up are name
// characters to that parser; here they are in no class, so a name holding one is not read.
constexpr std::uint8_t kSpace = 1;
constexpr std::uint8_t kNameStart = 2;
constexpr std::uint8_t kName = 4;

constexpr std::array<std::uint8_t, 256> MakeClasses() {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 'a'; c <= 'z'; ++c) {
        classes[static_cast<size_t>(c)] = kNameStart | kName;
        classes[static_cast<size_t>(c - 'a' + 'A')] = kNameStart | kName;
    }
    for (int c = '0'; c <= '9'; ++c) {
        classes[static_cast<size_t>(c)] = kName;
    }
    classes['_'] = kNameStart | kName;
    classes[':'] = kNameStart | kName;
    classes['-'] = kName;
    classes['.'] = kName;
    classes[' '] = kSpace;
    classes['\t'] = kSpace;
    classes['\n'] = kSpace;
    classes['\r'] = kSpace;
    return classes;
}

constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

bool Is(char c, std::uint8_t cls) {
    return (kClasses[static_cast<unsigned char>(c)] & cls) != 0;
}

// Eight bytes at a time: a word with the high bit set in every byte of `word` equal to `byte`. Only
// the lowest set bit is exact (a borrow can mark bytes above it), which is the one used.
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

std::uint64_t BytesEqual(std::uint64_t word, char byte) {
    std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(byte));
    return (x - kOnes) & ~x & kHighs;
}

#ifdef __SSE2__
// Sixteen bytes at a time: the mask of the bytes equal to any of `bytes`.
template <char... Bytes> unsigned MatchMask(const char* at) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    __m128i found = _mm_setzero_si128();
    ((found = _mm_or_si128(found, _mm_cmpeq_epi8(block, _mm_set1_epi8(Bytes)))), ...);
    return static_cast<unsigned>(_mm_movemask_epi8(found));
}
#endif

// The first of `bytes` from `at` on; `end` when there is none.
template <char... Bytes> const char* FindFirstOf(const char* at, const char* end) {
#ifdef __SSE2__
    while (end - at >= 16) {
        unsigned found = MatchMask<Bytes...>(at);
        if (found != 0) {
            return at + std::countr_zero(found);
        }
        at += 16;
    }
#endif
    // The lowest set bit marks the first match only where the first byte is the lowest.
    if constexpr (std::endian::native == std::endian::little) {
        while (end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, 8);
            std::uint64_t found = (BytesEqual(word, Bytes) | ...);
            if (found != 0) {
                return at + (std::countr_zero(found) >> 3);
            }
            at += 8;
        }
    }
    while (at < end && ((*at != Bytes) && ...)) {
        ++at;
    }
    return at;
}

// A NUL byte anywhere leaves the file to the parser. Every search that passes over text stops at
// one too, and its caller declines there, so no separate pass over the whole file is needed.

// The next '<', or a NUL byte before it.
const char* FindLess(const char* at, const char* end) {
    return FindFirstOf<'<', '\0'>(at, end);
}

// Where plain text ends: at the next '<', at a reference or a carriage return to decode, or at a
// NUL byte.
const char* FindTextStop(const char* at, const char* end) {
    return FindFirstOf<'<', '&', '\r', '\0'>(at, end);
}

// For the rare stretches skipped by a search for their end (declaration, comment, CDATA).
bool HoldsNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

// Whether a name is the lower-case ASCII `expected` with A-Z in either case.
template <size_t N> bool IsNameNoCase(std::string_view name, const char (&expected)[N]) {
    if (name.size() != N - 1) {
        return false;
    }
    for (size_t i = 0; i + 1 < N; ++i) {
        if (AsciiLower(name[i]) != expected[i]) {
            return false;
        }
    }
    return true;
}

bool SameBytes(const char* left, const char* right, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (left[i] != right[i]) {
            return false;
        }
    }
    return true;
}

enum class FileKind { Countries, Categories, Channels };

// What an open element is to the directory.
enum class Role : unsigned char { Root, Group, Icon, Channel, Field, Other };

// The direct text of one element: a view into the file while it is one piece needing no decoding,
// otherwise the pieces joined and decoded in a string kept between uses.
class TTextField {
public:
    void Reset() {
        view_ = {};
        joined_ = false;
    }
    void Add(std::string_view piece) {
        if (!joined_ && view_.empty()) {
            view_ = piece;
            return;
        }
        Joined().append(piece);
    }
    // The text to append decoded pieces to.
    std::string& Joined() {
        if (!joined_) {
            scratch_.assign(view_);
            joined_ = true;
        }
        return scratch_;
    }
    std::string_view Text() const { return joined_ ? std::string_view(scratch_) : view_; }

private:
    std::string_view view_;
    bool joined_ = false;
    std::string scratch_;
};

bool StartsWith(const char* at, const char* end, std::string_view prefix) {
    return static_cast<size_t>(end - at) >= prefix.size() && SameBytes(at, prefix.data(), prefix.size());
}

// Decodes the reference at `at` (on its '&') into `out` and moves past it. False for anything
// but the five named entities and a numeric reference to a code point from 1 to 10FFFF: the full
// parser keeps other references as they stand, or (NUL, larger values) writes bytes that are
// not worth copying here.
bool DecodeReference(const char*& at, const char* end, std::string& out) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    if (end - at < 2) {
        return false;
    }
    if (at[1] != '#') {
        for (const auto& [entity, character] : kEntities) {
            if (StartsWith(at, end, entity)) {
                out += character;
                at += entity.size();
                return true;
            }
        }
        return false;
    }
    const char* q = at + 2;
    std::uint32_t code = 0;
    const char* digits = nullptr;
    if (q < end && *q == 'x') {
        digits = ++q;
        for (; q < end; ++q) {
            char c = *q;
            std::uint32_t digit;
            if (c >= '0' && c <= '9') {
                digit = static_cast<std::uint32_t>(c - '0');
            } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
                digit = static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
            } else {
                break;
            }
            code = code * 16 + digit;
            if (code > 0x10FFFF) {
                return false;
            }
        }
    } else {
        digits = q;
        for (; q < end && *q >= '0' && *q <= '9'; ++q) {
            code = code * 10 + static_cast<std::uint32_t>(*q - '0');
            if (code > 0x10FFFF) {
                return false;
            }
        }
    }
    if (q == digits || q == end || *q != ';' || code == 0) {
        return false;
    }
    // Code points of the UTF-16 surrogate range are written like any other three-byte one, as
    // the full parser does.
    platform::AppendUtf8(out, static_cast<char32_t>(code));
    at = q + 1;
    return true;
}

class TScanner {
public:
    explicit TScanner(FileKind kind, const TBytesRead& onRead = {})
        : kind_(kind), onRead_(onRead), staging_("") {}

    bool Run(std::string_view bytes);
    // Gives back what the groups' shared storage left unused, once the reading has succeeded.
    void FinishStore() {
        if (store_) {
            store_->Finish();
        }
    }

    std::vector<std::unique_ptr<TCountry>> countries;
    std::vector<std::unique_ptr<TCategory>> categories;
    TChannelList& Staged() { return staging_; }

private:
    struct TOpen {
        const char* name;
        size_t nameLength;
        Role role;
        TTextField* field;
    };
    static constexpr size_t kDeepest = 64;

    bool Element();
    bool StartTag();
    bool EndTag();
    bool Markup(TOpen& top);
    bool FieldText(TTextField& field);
    bool QuickChannel();
    template <size_t OpenSize, size_t CloseSize>
    bool QuickField(const char*& at, const char (&open)[OpenSize], const char (&close)[CloseSize],
                    std::string_view& text);
    bool SkipComment();
    bool AttributeValue(char quote, bool wanted, std::string_view& value);
    Role ChildRole(const TOpen& parent, std::string_view name, TTextField*& field);
    void Opened(Role role, std::string_view nameAttribute);
    void Closed(const TOpen& element);

    void SkipSpace() {
        while (p_ < end_ && Is(*p_, kSpace)) {
            ++p_;
        }
    }

    // How often the reading tells how far it has come.
    static constexpr std::ptrdiff_t kReportStep = 1 << 20;

    FileKind kind_;
    const TBytesRead& onRead_;
    const char* begin_ = nullptr;
    const char* reported_ = nullptr;
    const char* p_ = nullptr;
    const char* end_ = nullptr;
    std::array<TOpen, kDeepest> stack_{};
    size_t depth_ = 0;

    TChannelList staging_;
    // The groups' channels and texts, in storage that the groups of the file share.
    std::shared_ptr<TBulkStore> store_;
    TChannelList* list_ = nullptr;
    TCountry* country_ = nullptr;
    bool iconSeen_ = false;
    bool iconHasElement_ = false;
    bool dataSeen_ = false;
    bool nameSeen_ = false;
    bool linkSeen_ = false;
    TTextField name_;
    TTextField link_;
    TTextField data_;
    std::string nameAttribute_;
};

bool TScanner::Run(std::string_view bytes) {
    if (!ReadsAsPlainUtf8(bytes)) {
        return false;
    }
    p_ = bytes.data();
    end_ = p_ + bytes.size();
    begin_ = p_;
    if (kind_ != FileKind::Channels) {
        // The channels and their texts take less room than their elements in the file.
        store_ = std::make_shared<TBulkStore>(bytes.size());
    }
    reported_ = p_;
    if (StartsWith(p_, end_, "\xEF\xBB\xBF")) {
        p_ += 3;
    }
    if (StartsWith(p_, end_, "<?xml") && end_ - p_ > 5 && (Is(p_[5], kSpace) || p_[5] == '?')) {
        std::string_view rest(p_ + 5, static_cast<size_t>(end_ - p_ - 5));
        size_t close = rest.find("?>");
        if (close == std::string_view::npos || HoldsNul(rest.substr(0, close))) {
            return false;
        }
        p_ = rest.data() + close + 2;
    }
    bool rootSeen = false;
    while (true) {
        SkipSpace();
        if (p_ == end_) {
            return rootSeen;
        }
        if (*p_ != '<' || end_ - p_ < 2) {
            return false;
        }
        if (p_[1] == '!') {
            if (!SkipComment()) {
                return false;
            }
            continue;
        }
        if (rootSeen || !Element()) {
            return false;
        }
        rootSeen = true;
    }
}

bool TScanner::SkipComment() {
    if (!StartsWith(p_, end_, "<!--")) {
        return false;
    }
    std::string_view rest(p_ + 4, static_cast<size_t>(end_ - p_ - 4));
    size_t close = rest.find("-->");
    if (close == std::string_view::npos || HoldsNul(rest.substr(0, close))) {
        return false;
    }
    p_ = rest.data() + close + 3;
    return true;
}

// The root element and everything in it, from its '<' to past its end.
bool TScanner::Element() {
    if (!StartTag()) {
        return false;
    }
    while (depth_ > 0) {
        TOpen& top = stack_[depth_ - 1];
        if (top.role == Role::Field) {
            if (!FieldText(*top.field)) {
                return false;
            }
        } else {
            p_ = FindLess(p_, end_);
        }
        if (end_ - p_ < 2 || *p_ != '<') {
            return false;
        }
        char next = p_[1];
        if (next == '/') {
            if (!EndTag()) {
                return false;
            }
        } else if (next == '!') {
            if (!Markup(top)) {
                return false;
            }
        } else {
            size_t depthBefore = depth_;
            if (next == '?' || !StartTag()) {
                return false;
            }
            // Only a channel just opened is read in one go: after a self-closed element (a
            // channel's own child among them) the channel is part read already.
            if (depth_ > depthBefore && stack_[depth_ - 1].role == Role::Channel) {
                QuickChannel();
                if (p_ - reported_ >= kReportStep && onRead_) {
                    reported_ = p_;
                    onRead_(static_cast<size_t>(p_ - begin_));
                }
            }
        }
    }
    return true;
}

bool TScanner::StartTag() {
    const char* name = ++p_;
    if (p_ == end_ || !Is(*p_, kNameStart)) {
        return false;
    }
    while (p_ < end_ && Is(*p_, kName)) {
        ++p_;
    }
    std::string_view tagName(name, static_cast<size_t>(p_ - name));
    if (depth_ == kDeepest) {
        return false;
    }
    TTextField* field = nullptr;
    Role role = depth_ == 0 ? Role::Root : ChildRole(stack_[depth_ - 1], tagName, field);
    bool wantsName = role == Role::Group;
    bool nameFound = false;
    std::string_view nameAttribute;
    bool empty = false;
    if (p_ < end_ && Is(*p_, kSpace)) {
        while (true) {
            SkipSpace();
            if (p_ == end_) {
                return false;
            }
            if (*p_ == '>' || *p_ == '/') {
                break;
            }
            if (!Is(*p_, kNameStart)) {
                return false;
            }
            const char* attributeStart = p_;
            while (p_ < end_ && Is(*p_, kName)) {
                ++p_;
            }
            std::string_view attributeName(attributeStart, static_cast<size_t>(p_ - attributeStart));
            SkipSpace();
            if (p_ == end_ || *p_ != '=') {
                return false;
            }
            ++p_;
            SkipSpace();
            if (p_ == end_ || (*p_ != '"' && *p_ != '\'')) {
                return false;
            }
            bool wanted = wantsName && !nameFound && IsNameNoCase(attributeName, "name");
            std::string_view value;
            if (!AttributeValue(*p_, wanted, value)) {
                return false;
            }
            if (wanted) {
                nameAttribute = value;
                nameFound = true;
            }
            // The parser takes only white space, '/' or '>' after a value.
            if (p_ == end_ || !(Is(*p_, kSpace) || *p_ == '/' || *p_ == '>')) {
                return false;
            }
        }
    }
    if (p_ == end_) {
        return false;
    }
    if (*p_ == '/') {
        if (end_ - p_ < 2 || p_[1] != '>') {
            return false;
        }
        empty = true;
        p_ += 2;
    } else if (*p_ == '>') {
        ++p_;
    } else {
        return false;
    }
    stack_[depth_++] = TOpen{name, tagName.size(), role, field};
    Opened(role, nameAttribute);
    if (empty) {
        --depth_;
        Closed(stack_[depth_]);
    }
    return true;
}

// Moves past a quoted value (at its opening quote). A wanted value is decoded as the parser
// does: references, and every tab, line feed, carriage return or CR LF pair as one space.
bool TScanner::AttributeValue(char quote, bool wanted, std::string_view& value) {
    const char* start = ++p_;
    const void* close = std::memchr(p_, quote, static_cast<size_t>(end_ - p_));
    if (close == nullptr) {
        return false;
    }
    const char* stop = static_cast<const char*>(close);
    bool plain = true;
    for (const char* q = start; q < stop; ++q) {
        char c = *q;
        if (c == '<' || c == '\0') {
            return false;
        }
        if (c == '&' || c == '\t' || c == '\n' || c == '\r') {
            plain = false;
        }
    }
    p_ = stop + 1;
    if (!wanted) {
        return true;
    }
    if (plain) {
        value = std::string_view(start, static_cast<size_t>(stop - start));
        return true;
    }
    nameAttribute_.clear();
    for (const char* q = start; q < stop;) {
        char c = *q;
        if (c == '&') {
            if (!DecodeReference(q, stop, nameAttribute_)) {
                return false;
            }
            continue;
        }
        if (c == '\t' || c == '\n' || c == '\r') {
            nameAttribute_ += ' ';
            q += (c == '\r' && q + 1 < stop && q[1] == '\n') ? 2 : 1;
            continue;
        }
        nameAttribute_ += c;
        ++q;
    }
    value = nameAttribute_;
    return true;
}

bool TScanner::EndTag() {
    const TOpen& top = stack_[depth_ - 1];
    const char* name = p_ + 2;
    size_t length = top.nameLength;
    if (static_cast<size_t>(end_ - name) <= length || !SameBytes(name, top.name, length) ||
        Is(name[length], kName)) {
        return false;
    }
    p_ = name + length;
    SkipSpace();
    if (p_ == end_ || *p_ != '>') {
        return false;
    }
    ++p_;
    --depth_;
    Closed(stack_[depth_]);
    return true;
}

// A channel written the way the program and most directories write it, read in one go:
// <name>text</name><link>text</link> and the channel's end tag, with plain text (no reference,
// no carriage return). False, with nothing read, for any other spelling, which the element by
// element reading then takes.
bool TScanner::QuickChannel() {
    const TOpen& channel = stack_[depth_ - 1];
    const char* q = p_;
    std::string_view name;
    std::string_view link;
    if (!QuickField(q, "<name>", "</name>", name) || !QuickField(q, "<link>", "</link>", link)) {
        return false;
    }
    size_t length = channel.nameLength;
    if (static_cast<size_t>(end_ - q) < length + 3 || q[0] != '<' || q[1] != '/' ||
        !SameBytes(q + 2, channel.name, length) || q[2 + length] != '>') {
        return false;
    }
    list_->AddLoaded(name, link);
    p_ = q + length + 3;
    --depth_;
    return true;
}

template <size_t OpenSize, size_t CloseSize>
bool TScanner::QuickField(const char*& at, const char (&open)[OpenSize], const char (&close)[CloseSize],
                          std::string_view& text) {
    // Sizes known here let the compiler compare the tags with a load or two each.
    constexpr size_t kOpen = OpenSize - 1;
    constexpr size_t kClose = CloseSize - 1;
    if (static_cast<size_t>(end_ - at) < kOpen || std::memcmp(at, open, kOpen) != 0) {
        return false;
    }
    const char* start = at + kOpen;
    const char* stop = FindTextStop(start, end_);
    if (static_cast<size_t>(end_ - stop) < kClose || std::memcmp(stop, close, kClose) != 0) {
        return false;
    }
    const char* content = start;
    while (content < stop && Is(*content, kSpace)) {
        ++content;
    }
    // Text of white space alone is no text to the parser.
    text = content < stop ? std::string_view(start, static_cast<size_t>(stop - start)) : std::string_view();
    at = stop + kClose;
    return true;
}

// A comment or a CDATA section inside an element, at its '<'.
bool TScanner::Markup(TOpen& top) {
    if (!StartsWith(p_, end_, "<![CDATA[")) {
        return SkipComment();
    }
    const char* start = p_ + 9;
    std::string_view rest(start, static_cast<size_t>(end_ - start));
    size_t close = rest.find("]]>");
    if (close == std::string_view::npos || HoldsNul(rest.substr(0, close))) {
        return false;
    }
    p_ = start + close + 3;
    if (top.role != Role::Field) {
        return true;
    }
    std::string_view piece = rest.substr(0, close);
    if (piece.find('\r') == std::string_view::npos) {
        top.field->Add(piece);
        return true;
    }
    std::string& out = top.field->Joined();
    for (size_t i = 0; i < piece.size(); ++i) {
        if (piece[i] == '\r') {
            out += '\n';
            if (i + 1 < piece.size() && piece[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += piece[i];
        }
    }
    return true;
}

// The text from here to the next '<', added to the field. The parser drops text made of white
// space only, judged on the characters as written; other text is kept whole.
bool TScanner::FieldText(TTextField& field) {
    const char* start = p_;
    const char* q = FindTextStop(start, end_);
    if (q == end_ || *q == '\0') {
        return false;
    }
    if (*q == '<') {
        p_ = q;
        const char* text = start;
        while (text < q && Is(*text, kSpace)) {
            ++text;
        }
        if (text < q) {
            field.Add(std::string_view(start, static_cast<size_t>(q - start)));
        }
        return true;
    }
    const char* stop = FindLess(q, end_);
    if (stop == end_ || *stop == '\0') {
        return false;
    }
    p_ = stop;
    const char* text = start;
    while (text < stop && Is(*text, kSpace)) {
        ++text;
    }
    if (text == stop) {
        return true;
    }
    std::string& out = field.Joined();
    out.append(start, static_cast<size_t>(q - start));
    while (q < stop) {
        char c = *q;
        if (c == '&') {
            if (!DecodeReference(q, stop, out)) {
                return false;
            }
        } else if (c == '\r') {
            out += '\n';
            q += (q + 1 < stop && q[1] == '\n') ? 2 : 1;
        } else {
            out += c;
            ++q;
        }
    }
    return true;
}

// Which element a child is, by the reading rules of each file: the first "icon", "data", "name"
// or "link" counts in any letter case, a country's channels are named exactly "channel".
Role TScanner::ChildRole(const TOpen& parent, std::string_view name, TTextField*& field) {
    switch (parent.role) {
    case Role::Root:
        return kind_ == FileKind::Channels ? Role::Channel : Role::Group;
    case Role::Group:
        if (kind_ == FileKind::Categories) {
            return Role::Channel;
        }
        if (!iconSeen_ && IsNameNoCase(name, "icon")) {
            iconSeen_ = true;
            return Role::Icon;
        }
        return name.size() == 7 && SameBytes(name.data(), "channel", 7) ? Role::Channel : Role::Other;
    case Role::Icon:
        iconHasElement_ = true;
        if (!dataSeen_ && IsNameNoCase(name, "data")) {
            dataSeen_ = true;
            field = &data_;
            return Role::Field;
        }
        return Role::Other;
    case Role::Channel:
        if (!nameSeen_ && IsNameNoCase(name, "name")) {
            nameSeen_ = true;
            field = &name_;
            return Role::Field;
        }
        if (!linkSeen_ && IsNameNoCase(name, "link")) {
            linkSeen_ = true;
            field = &link_;
            return Role::Field;
        }
        return Role::Other;
    case Role::Field:
    case Role::Other:
        break;
    }
    return Role::Other;
}

void TScanner::Opened(Role role, std::string_view nameAttribute) {
    switch (role) {
    case Role::Root:
        list_ = kind_ == FileKind::Channels ? &staging_ : nullptr;
        break;
    case Role::Group:
        if (kind_ == FileKind::Countries) {
            countries.push_back(std::make_unique<TCountry>(std::string(nameAttribute)));
            countries.back()->ShareStore(store_);
            country_ = countries.back().get();
            list_ = country_;
            iconSeen_ = false;
            iconHasElement_ = false;
            dataSeen_ = false;
            data_.Reset();
        } else {
            categories.push_back(std::make_unique<TCategory>(std::string(nameAttribute)));
            categories.back()->ShareStore(store_);
            list_ = categories.back().get();
        }
        break;
    case Role::Channel:
        nameSeen_ = false;
        linkSeen_ = false;
        name_.Reset();
        link_.Reset();
        break;
    case Role::Icon:
    case Role::Field:
    case Role::Other:
        break;
    }
}

void TScanner::Closed(const TOpen& element) {
    if (element.role == Role::Channel) {
        list_->AddLoaded(name_.Text(), link_.Text());
    } else if (element.role == Role::Group && country_ != nullptr && iconHasElement_) {
        country_->SetIconData(DecodeBase64Lenient(data_.Text()));
    }
}

} // namespace

ScanResult ScanCountriesFile(std::string_view bytes, std::vector<std::unique_ptr<TCountry>>& countries,
                             const TBytesRead& onRead) {
    TScanner scanner(FileKind::Countries, onRead);
    if (!scanner.Run(bytes)) {
        return ScanResult::NotSure;
    }
    scanner.FinishStore();
    countries.reserve(countries.size() + scanner.countries.size());
    for (auto& country : scanner.countries) {
        countries.push_back(std::move(country));
    }
    return ScanResult::Done;
}

ScanResult ScanCategoriesFile(std::string_view bytes, std::vector<std::unique_ptr<TCategory>>& categories,
                              const TBytesRead& onRead) {
    TScanner scanner(FileKind::Categories, onRead);
    if (!scanner.Run(bytes)) {
        return ScanResult::NotSure;
    }
    scanner.FinishStore();
    categories.reserve(categories.size() + scanner.categories.size());
    for (auto& category : scanner.categories) {
        categories.push_back(std::move(category));
    }
    return ScanResult::Done;
}

ScanResult ScanChannelsFile(std::string_view bytes, TChannelList& channels) {
    TScanner scanner(FileKind::Channels);
    if (!scanner.Run(bytes)) {
        return ScanResult::NotSure;
    }
    TChannelList& staged = scanner.Staged();
    channels.Reserve(static_cast<size_t>(channels.Count()) + static_cast<size_t>(staged.Count()));
    for (int i = 0; i < staged.Count(); ++i) {
        channels.AddLoaded(staged.Items(i).Name(), staged.Items(i).Link());
    }
    return ScanResult::Done;
}

} // namespace vistrel
