// A process that rewrites one of the user's files step after step is killed at random moments.
// After every kill the file is absent (never written yet) or exactly the file of one step at or
// after the step the process started from, and the next start leaves no temporary file behind.

#include "WriteSequence.h"

#include "core/ChannelManager.h"
#include "core/DirectoryFiles.h"
#include "core/ObjectStorage.h"
#include "core/Settings.h"

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vistrel {
namespace {

using test::ChannelSteps;
using test::CoreFolders;
using test::FolderEntries;
using test::ReadFileBytes;
using test::WrittenFile;

constexpr int kKills = 200;
// The three files share about 30 seconds.
constexpr auto kTimeForOneFile = std::chrono::seconds(10);
constexpr auto kStartBound = std::chrono::seconds(10);
// Far more steps than one run of the loop makes between its start and the kill.
constexpr long kMostStepsInOneRun = 10'000'000;

struct RunningLoop {
    pid_t pid = -1;
    int output = -1;
};

RunningLoop StartLoop(WrittenFile file, const CoreFolders& folders, long step) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<std::string> arguments = {VISTREL_WRITE_LOOP, test::WrittenFileName(file),
                                          folders.DataFolder(), folders.ProgramFolder(),
                                          std::to_string(step)};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    int error = posix_spawn(&pid, VISTREL_WRITE_LOOP, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (error != 0) {
        ::close(pipeEnds[0]);
        return {};
    }
    return {pid, pipeEnds[0]};
}

// Waits, within the bound, for the loop to report that it has read its file and begun.
bool WaitUntilStarted(const RunningLoop& loop) {
    pollfd wanted{loop.output, POLLIN, 0};
    int ready = ::poll(&wanted, 1, static_cast<int>(std::chrono::milliseconds(kStartBound).count()));
    char started = 0;
    return ready == 1 && ::read(loop.output, &started, 1) == 1 && started == 's';
}

// Kills the loop; true when it was still running, that is, it had found no fault of its own.
bool Kill(RunningLoop& loop) {
    ::kill(loop.pid, SIGKILL);
    int status = 0;
    ::waitpid(loop.pid, &status, 0);
    ::close(loop.output);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool IsTemporaryName(const std::string& name) {
    return !name.empty() && name[0] == '.';
}

// Sets every file in the folder a few minutes back, as if the next start came later.
int AgeFilesAndCountTemporaries(const std::filesystem::path& folder) {
    int temporaries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::filesystem::last_write_time(entry.path(), std::filesystem::file_time_type::clock::now() -
                                                           std::chrono::minutes(5));
        temporaries += IsTemporaryName(entry.path().filename().string()) ? 1 : 0;
    }
    return temporaries;
}

// The step at or after `from` whose file the bytes are exactly; none when they are no step's file.
std::optional<long> ChannelsStepOf(const std::string& bytes, long from) {
    TChannelList read("read");
    if (!ParseChannelsFile(bytes, read)) {
        return std::nullopt;
    }
    ChannelSteps steps;
    while (steps.Step() < from) {
        steps.Next();
    }
    for (long tried = 0; tried <= kMostStepsInOneRun; ++tried, steps.Next()) {
        if (!steps.Holds(read)) {
            continue;
        }
        TChannelList written("written");
        for (long step : steps.Channels()) {
            written.Add(std::to_string(step), test::StepLink(step));
        }
        if (FormatChannelsFile(written) != bytes) {
            return std::nullopt;
        }
        return steps.Step();
    }
    return std::nullopt;
}

std::optional<long> SettingsStepOf(const std::string& bytes, long from) {
    // The language names the step; the whole file must then be that step's file exactly.
    const std::string start = "<Language>lang-";
    size_t at = bytes.find(start);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    long step = std::strtol(bytes.c_str() + at + start.size(), nullptr, 10);
    TSettings expected;
    test::ApplySettingsStep(step, expected);
    if (step < from || FormatObjectFile(expected) != bytes) {
        return std::nullopt;
    }
    return step;
}

class KilledWrites : public ::testing::TestWithParam<WrittenFile> {};

TEST_P(KilledWrites, LeaveAWholeFileOfOneStepAndNoTemporaryFileAfterTheNextStart) {
    const WrittenFile file = GetParam();
    CoreFolders folders;
    const std::string dataFolder =
        file == WrittenFile::Settings ? TSettings().DataFolder() : folders.DataFolder();
    const std::filesystem::path path =
        std::filesystem::path(dataFolder) / (file == WrittenFile::Custom      ? "custom.xml"
                                             : file == WrittenFile::Favorites ? "favorites.xml"
                                                                              : "TSettings.xml");
    std::mt19937 random(19);
    std::uniform_int_distribution<int> delayMicroseconds(0, 3000);
    const auto deadline = std::chrono::steady_clock::now() + kTimeForOneFile;

    long step = 0;
    int kills = 0;
    int killedMidWrite = 0;
    for (; kills < kKills && std::chrono::steady_clock::now() < deadline; ++kills) {
        RunningLoop loop = StartLoop(file, folders, step);
        ASSERT_GT(loop.pid, 0) << "the write loop could not be started";
        bool started = WaitUntilStarted(loop);
        if (started) {
            std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        }
        ASSERT_TRUE(Kill(loop) && started) << "the write loop ended by itself, at step " << step;

        const long before = step;
        if (std::filesystem::exists(path)) {
            const std::string bytes = ReadFileBytes(path);
            std::optional<long> reached =
                file == WrittenFile::Settings ? SettingsStepOf(bytes, step) : ChannelsStepOf(bytes, step);
            ASSERT_TRUE(reached.has_value())
                << "kill " << kills << ": not the whole file of a step at or after " << step << ":\n"
                << bytes;
            step = *reached;
        } else {
            ASSERT_EQ(step, 0) << "kill " << kills << ": the file is gone";
        }
        killedMidWrite += AgeFilesAndCountTemporaries(dataFolder) > 0 ? 1 : 0;

        // The next start reads what the file holds and removes what the kill left.
        if (file == WrittenFile::Settings) {
            TSettings settings;
            TSettings expected;
            if (step > 0) {
                test::ApplySettingsStep(step, expected);
            }
            EXPECT_EQ(settings.Language(), expected.Language());
            EXPECT_EQ(settings.SearchBoxVisible(), expected.SearchBoxVisible());
        } else {
            TChannelManager manager(folders.ProgramFolder(), [&] { return folders.DataFolder(); });
            ChannelSteps expected;
            while (expected.Step() < step) {
                expected.Next();
            }
            bool holds =
                file == WrittenFile::Custom
                    ? expected.Holds(manager.CustomChannelCount(),
                                     [&](int i) -> const TChannel& { return manager.CustomChannels(i); })
                    : expected.Holds(manager.FavoriteCount(),
                                     [&](int i) -> const TChannel& { return manager.Favorites(i); });
            EXPECT_TRUE(holds) << "after step " << step;
        }
        std::vector<std::string> left = FolderEntries(dataFolder);
        std::vector<std::string> expectedEntries;
        if (step > 0) {
            expectedEntries.push_back(path.filename().string());
        }
        ASSERT_EQ(left, expectedEntries)
            << "after kill " << kills << " (steps " << before << " to " << step << ")";
    }
    // Enough kills to have hit writes half-way; the counts show in the test's output.
    EXPECT_GE(kills, 50) << "the loop started too slowly to be killed often";
    EXPECT_GT(step, 0) << "no kill came after a write";
    std::printf("%s: %d kills, %d of them in the middle of a write, %ld steps\n", test::WrittenFileName(file),
                kills, killedMidWrite, step);
}

INSTANTIATE_TEST_SUITE_P(UserFiles, KilledWrites,
                         ::testing::Values(WrittenFile::Custom, WrittenFile::Favorites,
                                           WrittenFile::Settings),
                         [](const ::testing::TestParamInfo<WrittenFile>& written) {
                             return std::string(test::WrittenFileName(written.param));
                         });

} // namespace
} // namespace vistrel
