/*
 * ShowRows works out which logo addresses are wanted, and Request passes the ones the cache lacks
 * or holds stale to the fetcher, replacing its whole list each time. The on/off switch gates both
 * fetching and repainting.
 */
#include "presenters/LogoPresenter.h"

#include "core/LogoCache.h"
#include "services/LogoFetcher.h"

#include <algorithm>
#include <unordered_set>

namespace vistrel {

TLogoPresenter::TLogoPresenter(ILogoView& view, TLogoCache& cache, ILogoFetcher& fetcher, bool enabled)
    : view_(view), cache_(cache), fetcher_(fetcher), enabled_(enabled) {}

void TLogoPresenter::SetEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    Request();
    view_.LogosShown(enabled_);
}

void TLogoPresenter::ShowRows(const std::vector<std::string>& logos, std::size_t firstVisible,
                              std::size_t visibleCount, std::size_t screenEntries) {
    // One screen is as many entries as the view holds, also where the list ends within it.
    const std::size_t screen = std::max(screenEntries, visibleCount);
    const std::size_t count = logos.size();
    // Example: with 100 entries, firstVisible 40, 10 entries in view and a screen of 12, rows
    // 40–49 come first, then 50–61, then 39 down to 28. A firstVisible past the end is clamped, so
    // no row outside the list is read.
    firstVisible = std::min(firstVisible, count);
    const std::size_t endVisible = firstVisible + std::min(visibleCount, count - firstVisible);
    const std::size_t before = firstVisible - std::min(firstVisible, screen);
    const std::size_t after = std::min(count, endVisible + screen);

    std::vector<std::string> wanted;
    std::unordered_set<std::string> seen;
    auto add = [&](std::size_t row) {
        // Empty addresses are skipped, and an address shared by several entries is wanted only
        // once, at its first place.
        if (!logos[row].empty() && seen.insert(logos[row]).second) {
            wanted.push_back(logos[row]);
        }
    };
    for (std::size_t row = firstVisible; row < endVisible; ++row) {
        add(row);
    }
    for (std::size_t row = endVisible; row < after; ++row) {
        add(row);
    }
    // Above the view, nearest first: scrolling back up meets them in that order.
    for (std::size_t row = firstVisible; row > before; --row) {
        add(row - 1);
    }
    wanted_ = std::move(wanted);
    Request();
}

void TLogoPresenter::Request() {
    std::vector<std::string> fetch;
    if (enabled_) {
        for (const std::string& url : wanted_) {
            const TLogoCacheEntry::State state = cache_.Look(url).Status;
            if (state == TLogoCacheEntry::State::Missing || state == TLogoCacheEntry::State::Stale) {
                fetch.push_back(url);
            }
        }
    }
    // Called even with an empty list, so turning logos off, or wanting nothing, empties the
    // fetcher's waiting list.
    fetcher_.Want(std::move(fetch));
}

void TLogoPresenter::Fetched(const std::string& url) {
    if (enabled_) {
        view_.LogoChanged(url);
    }
}

std::string TLogoPresenter::ImageFile(const std::string& url) const {
    if (!enabled_ || url.empty()) {
        return {};
    }
    return cache_.Look(url).File;
}

} // namespace vistrel
