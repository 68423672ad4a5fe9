#pragma once

#include <sys/types.h>

#include <filesystem>
#include <vector>

namespace vistrel::test {

// Makes the process an ordinary user for the lifetime of the object, so that folder permissions
// apply as they do for the people who run the program. Only when the tests run as root, who may
// change any folder: the given paths are handed to the user "nobody" (65534), and the real and
// effective user and group become nobody's; the saved ones stay root's, so the destructor can
// return. As an ordinary user nothing changes.
class ScopedOrdinaryUser {
public:
    explicit ScopedOrdinaryUser(const std::vector<std::filesystem::path>& ownPaths);
    ~ScopedOrdinaryUser();
    ScopedOrdinaryUser(const ScopedOrdinaryUser&) = delete;
    ScopedOrdinaryUser& operator=(const ScopedOrdinaryUser&) = delete;

    // False when the switch failed; the test cannot show what an ordinary user sees then.
    bool Active() const { return active_; }

private:
    std::vector<gid_t> groups_;
    bool switched_ = false;
    bool active_ = false;
};

} // namespace vistrel::test
