#include "support/OrdinaryUser.h"

#include <grp.h>
#include <unistd.h>

#include <exception>
#include <system_error>

namespace vistrel::test {

namespace {
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
} // namespace

ScopedOrdinaryUser::ScopedOrdinaryUser(const std::vector<std::filesystem::path>& ownPaths) {
    if (::geteuid() != 0) {
        active_ = true;
        return;
    }
    for (const std::filesystem::path& path : ownPaths) {
        std::error_code error;
        if (::chown(path.c_str(), kNobody, kNogroup) != 0) {
            return;
        }
        for (std::filesystem::recursive_directory_iterator entry(path, error), end; !error && entry != end;
             entry.increment(error)) {
            if (::lchown(entry->path().c_str(), kNobody, kNogroup) != 0) {
                return;
            }
        }
    }
    // The groups go first, while the process may still change them. The calls change every
    // thread, also those of a running local server.
    int count = ::getgroups(0, nullptr);
    groups_.resize(count > 0 ? static_cast<size_t>(count) : 0);
    if (count < 0 || ::getgroups(count, groups_.data()) != count || ::setgroups(0, nullptr) != 0) {
        return;
    }
    if (::setresgid(kNogroup, kNogroup, 0) != 0) {
        ::setgroups(groups_.size(), groups_.data());
        return;
    }
    if (::setresuid(kNobody, kNobody, 0) != 0) {
        ::setresgid(0, 0, 0);
        ::setgroups(groups_.size(), groups_.data());
        return;
    }
    switched_ = true;
    active_ = true;
}

ScopedOrdinaryUser::~ScopedOrdinaryUser() {
    if (switched_) {
        // Root's own identity comes back first; only root may then give back the group.
        if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0 ||
            ::setgroups(groups_.size(), groups_.data()) != 0) {
            std::terminate();
        }
    }
}

} // namespace vistrel::test
