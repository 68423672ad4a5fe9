#include "platform/Exception.h"
#include "ui/MpvLibrary.h"

#include <clocale>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace vistrel {
namespace {

TEST(MpvLoaderTest, StartedLoadServesEveryCallerTheSameFunctions) {
    TMpvLoader loader(VISTREL_TEST_PLAYER_LIBRARY);
    loader.Start();
    loader.Start();
    std::vector<const TMpvFunctions*> seen(3, nullptr);
    std::vector<std::thread> callers;
    for (const TMpvFunctions*& functions : seen) {
        callers.emplace_back([&loader, &functions] { functions = &loader.Functions(); });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    for (const TMpvFunctions* functions : seen) {
        EXPECT_EQ(functions, seen.front());
    }
    // The functions found are the library's: a player made with them starts and goes.
    const TMpvFunctions& mpv = *seen.front();
    // libmpv refuses to start unless numbers are formatted the C way.
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* handle = mpv.Create();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(mpv.SetOptionString(handle, "vo", "null"), 0);
    EXPECT_EQ(mpv.Initialize(handle), 0);
    EXPECT_STREQ(mpv.ErrorString(MPV_ERROR_SUCCESS), "success");
    mpv.TerminateDestroy(handle);
}

TEST(MpvLoaderTest, LoadsOnFirstUseWhenNeverStarted) {
    TMpvLoader loader(VISTREL_TEST_PLAYER_LIBRARY);
    EXPECT_NE(loader.Functions().Create, nullptr);
    EXPECT_NE(loader.Functions().RenderContextRender, nullptr);
}

// The player test reports these as its reason, under the program's own message.
TEST(MpvLoaderTest, LibraryThatCannotServeFailsEveryCallWithTheLoadersReason) {
    struct TCase {
        const char* library;
        const char* reasonHolds;
        bool started;
    };
    for (const TCase& failure : {TCase{"libmpv-absent.so.9", "libmpv-absent.so.9", true},
                                 TCase{"libmpv-absent.so.9", "libmpv-absent.so.9", false},
                                 // Opens, but is not the player library.
                                 TCase{"libc.so.6", "mpv_", true}}) {
        SCOPED_TRACE(std::string(failure.library) + (failure.started ? ", started" : ""));
        TMpvLoader loader(failure.library);
        if (failure.started) {
            loader.Start();
        }
        for (int call = 0; call < 2; ++call) {
            try {
                loader.Functions();
                ADD_FAILURE() << "no exception";
            } catch (const Exception& error) {
                EXPECT_NE(std::string(error.what()).find(failure.reasonHolds), std::string::npos)
                    << error.what();
            }
        }
    }
}

TEST(MpvLoaderTest, GoingAwayWaitsForALoadNobodyAskedFor) {
    // As when a second start hands its command line over and ends before the player test.
    TMpvLoader loader(VISTREL_TEST_PLAYER_LIBRARY);
    loader.Start();
}

} // namespace
} // namespace vistrel
