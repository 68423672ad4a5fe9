#include "platform/MappedFile.h"

#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vistrel {
namespace {

using platform::TMappedFile;

std::size_t PageSize() {
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Adds the bytes one by one, as a reader goes over them.
std::size_t SumOf(std::string_view bytes) {
    std::size_t sum = 0;
    for (char c : bytes) {
        sum += static_cast<unsigned char>(c);
    }
    return sum;
}

TEST(MappedFileTest, MapsARegularFileAndRefusesWhatCannotBeMapped) {
    test::TempDir folder;
    // One byte past a whole page, where a reader that went past the end would notice.
    const std::string text = std::string(PageSize(), 'a') + "z";
    test::WriteFileBytes(folder / "countries.xml", text);
    test::WriteFileBytes(folder / "empty.xml", "");
    std::filesystem::create_directory(folder / "folder.xml");
    ASSERT_EQ(::mkfifo((folder / "pipe.xml").c_str(), 0600), 0);

    TMappedFile file;
    ASSERT_TRUE(file.Map((folder / "countries.xml").string()));
    EXPECT_EQ(file.Bytes(), text);
    EXPECT_FALSE(file.CutShort());
    // Released bytes are read again from the file.
    file.Release(text.size());
    EXPECT_EQ(file.Bytes(), text);
    file.Unmap();
    EXPECT_TRUE(file.Bytes().empty());

    // A named pipe is refused at once, without waiting for a writer.
    for (const char* name : {"empty.xml", "folder.xml", "pipe.xml", "missing.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(file.Map((folder / name).string()));
        EXPECT_TRUE(file.Bytes().empty());
    }
}

// Another program cuts the file short while it is read: the bytes past the new end read as
// zeros and the reading is told, where a plain mapping would end the program.
TEST(MappedFileTest, AFileCutShortWhileMappedReadsAsZerosAndSaysSo) {
    test::TempDir folder;
    const std::size_t page = PageSize();
    test::WriteFileBytes(folder / "cut.xml", std::string(3 * page, 'x'));
    test::WriteFileBytes(folder / "whole.xml", std::string(3 * page, 'y'));

    TMappedFile cut;
    TMappedFile whole;
    ASSERT_TRUE(cut.Map((folder / "cut.xml").string()));
    ASSERT_TRUE(whole.Map((folder / "whole.xml").string()));
    std::filesystem::resize_file(folder / "cut.xml", page + 10);

    ASSERT_EQ(cut.Bytes().size(), 3 * page);
    EXPECT_EQ(SumOf(cut.Bytes()), (page + 10) * 'x');
    EXPECT_EQ(cut.Bytes()[page + 9], 'x');
    EXPECT_EQ(cut.Bytes()[2 * page], '\0');
    EXPECT_TRUE(cut.CutShort());

    EXPECT_EQ(SumOf(whole.Bytes()), 3 * page * 'y');
    EXPECT_FALSE(whole.CutShort());

    // A new mapping in the same place starts whole again.
    cut.Unmap();
    ASSERT_TRUE(cut.Map((folder / "whole.xml").string()));
    EXPECT_FALSE(cut.CutShort());
}

// A bus error of any other memory ends the program as it always did.
TEST(MappedFileDeathTest, ABusErrorElsewhereStillEndsTheProgram) {
    test::TempDir folder;
    const std::size_t page = PageSize();
    test::WriteFileBytes(folder / "mapped.xml", std::string(2 * page, 'x'));
    test::WriteFileBytes(folder / "other.bin", std::string(2 * page, 'o'));
    EXPECT_DEATH(
        {
            TMappedFile mapped;
            if (!mapped.Map((folder / "mapped.xml").string())) {
                std::_Exit(0);
            }
            const int descriptor = ::open((folder / "other.bin").c_str(), O_RDONLY);
            auto* other = static_cast<volatile const char*>(
                ::mmap(nullptr, 2 * page, PROT_READ, MAP_PRIVATE, descriptor, 0));
            std::filesystem::resize_file(folder / "other.bin", 0);
            std::_Exit(other[page] == 'o' ? 0 : 0);
        },
        "");
}

} // namespace
} // namespace vistrel
