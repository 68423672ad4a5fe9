#pragma once

#include "presenters/LogoView.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vistrel {

class ILogoFetcher;
class TLogoCache;

// Decides which channel logos are fetched: those of the entries in view and of one screen of
// entries before and after them, the visible ones first. Whatever else was waiting is dropped, so
// scrolling past entries never fetches theirs. Turned off, nothing is fetched or shown.
class TLogoPresenter {
public:
    TLogoPresenter(ILogoView& view, TLogoCache& cache, ILogoFetcher& fetcher, bool enabled);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    // The bar's entries around the view, top to bottom, each with its logo address (empty for
    // none); visibleCount of them from firstVisible on are in view, and a screen holds
    // screenEntries (group headers take room too, so it may be more than are in view). Entries
    // further than a screen from the view are never fetched.
    void ShowRows(const std::vector<std::string>& logos, std::size_t firstVisible, std::size_t visibleCount,
                  std::size_t screenEntries);

    // A fetch of the address ended (main thread).
    void Fetched(const std::string& url);

    // The kept image to show for the address; empty when there is none or logos are off.
    std::string ImageFile(const std::string& url) const;

private:
    void Request();

    ILogoView& view_;
    TLogoCache& cache_;
    ILogoFetcher& fetcher_;
    bool enabled_;
    // The addresses around the view, in the order they are wanted.
    std::vector<std::string> wanted_;
};

} // namespace vistrel
