// The XMLTV reader with any bytes as a guide, plain and gzip-compressed.

#include "../support/Gzip.h"
#include "FuzzCheck.h"

#include "guide/XmltvReader.h"


#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace vistrel;

namespace {

// Checks each record as it arrives and keeps a text form of it, so the plain and the compressed
// readings can be compared record by record.
class CheckingSink : public IXmltvSink {
public:
    void Channel(TXmltvChannel&& channel) override {
        FUZZ_CHECK(!channel.Id.empty());
        records.push_back("C" + channel.Id);
        for (const std::string& name : channel.DisplayNames) {
            FUZZ_CHECK(!name.empty());
            records.push_back(name);
        }
    }
    void Programme(TXmltvProgramme&& programme) override {
        FUZZ_CHECK(!programme.Channel.empty());
        // A programme's stop is either unset, given as 0, or later than its start.
        FUZZ_CHECK(programme.Stop == 0 || programme.Stop > programme.Start);
        records.push_back("P" + programme.Channel + std::to_string(programme.Start) + "-" +
                          std::to_string(programme.Stop) + programme.Title + programme.SubTitle +
                          programme.Description);
    }
    std::vector<std::string> records;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TXmltvReadOptions options;
    options.Language = "de";
    CheckingSink plain;
    const TXmltvReadResult result = ReadXmltvMemory(bytes, plain, options);
    // Complete goes with an empty error and every other status with error text; Cancelled must
    // never appear, since no cancel flag is given.
    FUZZ_CHECK((result.Status == TXmltvReadStatus::Complete) == result.Error.empty());
    FUZZ_CHECK(result.Status != TXmltvReadStatus::Cancelled);

    // A compressed copy reads alike, through the file path's zlib.
    char path[] = "/tmp/xmltv_fuzz_XXXXXX";
    // mkstemp fills in the XXXXXX in place, so path then names the real file for the reader and
    // for unlink.
    const int descriptor = mkstemp(path);
    if (descriptor < 0) {
        return 0;
    }
    // Compression level 1; ReadXmltvFile has to recognise the gzip stream and unpack it.
    const std::string compressed = test::Gzip(bytes, 1);
    const bool written =
        write(descriptor, compressed.data(), compressed.size()) == static_cast<ssize_t>(compressed.size());
    close(descriptor);
    // A short write skips the comparison instead of failing, since the file would hold only part
    // of the stream.
    if (written) {
        CheckingSink unpacked;
        const TXmltvReadResult again = ReadXmltvFile(path, unpacked, options);
        FUZZ_CHECK(again.Status == result.Status);
        FUZZ_CHECK(unpacked.records == plain.records);
    }
    // Removed whether or not the comparison ran.
    unlink(path);
    return 0;
}
