/*
 * Tests dynamic library loading. libc is opened by name, and a symbol is looked up and called
 * through a function pointer. A library that cannot be found and a symbol missing from a library
 * that does open must both throw Exception, and the message must name what was not found.
 */
#include "platform/Exception.h"
#include "platform/SharedLibrary.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace vistrel {
namespace {

// The C library is in every process, so it stands for a library that opens.
constexpr const char* kPresentLibrary = "libc.so.6";

TEST(SharedLibraryTest, FindsTheFunctionsOfALibraryThatOpens) {
    TSharedLibrary library(kPresentLibrary);
    void* address = library.Symbol("strlen");
    ASSERT_NE(address, nullptr);
    std::size_t (*length)(const char*) = nullptr;
    // The void* is copied bytewise into the function pointer because a direct cast between object
    // and function pointers is not portable C++. "channel" has 7 characters.
    std::memcpy(&length, &address, sizeof length);
    EXPECT_EQ(length("channel"), 7U);
}

TEST(SharedLibraryTest, FailuresCarryTheLoadersReason) {
    struct TCase {
        const char* library;
        const char* symbol; // looked up when the library opens
        const char* reasonHolds;
    };
    // The first case fails when the library opens, so it needs no symbol; the second opens libc
    // and then asks for a name libc does not export.
    for (const TCase& failure : {TCase{"libvistrel-absent.so.3", nullptr, "libvistrel-absent.so.3"},
                                 TCase{kPresentLibrary, "mpv_create", "mpv_create"}}) {
        SCOPED_TRACE(failure.library);
        try {
            TSharedLibrary library(failure.library);
            // Reached only if the library opened; for the absent library that is already a
            // failure.
            ASSERT_NE(failure.symbol, nullptr) << "the library opened";
            library.Symbol(failure.symbol);
            // Reaching here means Symbol returned without throwing.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.what()).find(failure.reasonHolds), std::string::npos) << error.what();
        }
    }
}

} // namespace
} // namespace vistrel
