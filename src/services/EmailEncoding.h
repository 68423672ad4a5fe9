#pragma once

#include <string>
#include <string_view>

namespace vistrel {

// The encodings a message needs so that any mail exchanger takes it: header texts as RFC 2047
// encoded words, the body as quoted-printable, both in UTF-8.

// Line breaks of every kind (CR LF, CR, LF) as CR LF.
std::string NormaliseLineBreaks(std::string_view text);

// True when text (with CR LF line breaks) is printable ASCII and tabs, and no line is longer than
// SMTP allows; such a body goes as it is.
bool IsSevenBitText(std::string_view text);

// Quoted-printable of text with CR LF line breaks, which stay hard line breaks.
std::string EncodeQuotedPrintable(std::string_view text);

// An unstructured header value: as it is when it is short printable ASCII that no reader could take
// for an encoded word, otherwise folded UTF-8 encoded words. prefixLength counts the header name
// and ": " before it.
std::string EncodeHeaderText(std::string_view text, size_t prefixLength);

// A display name: as it is, quoted when it holds special characters, encoded words when not ASCII.
std::string EncodeDisplayName(std::string_view name);

} // namespace vistrel
