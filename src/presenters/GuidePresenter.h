#pragma once

#include "guide/GuideImport.h"
#include "guide/GuideTypes.h"
#include "presenters/GuideList.h"
#include "presenters/GuideView.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

class IHttpService;
class TGuideLogoCache;
class TGuideNowNextCache;
class TGuideReader;
class TGuideUpdater;

// A guide as the TV Guides list shows it.
struct TGuideRow {
    std::string Source;
    std::int64_t LastUpdate = 0;
    std::int64_t ChannelCount = 0;
    bool Incomplete = false;
};

// Owns the user's guides: adds, removes and updates them on the background-work library, keeps
// address guides fresh (at start when older than a day, then once a day), reads them in again when
// the database had to be made anew, and answers now/next and the day's programmes of a channel.
// Belongs to the main thread.
class TGuidePresenter {
public:
    using TClock = std::function<std::int64_t()>;

    // dataFolder ends with a separator; guides.xml, guide.sqlite and the downloads live there.
    TGuidePresenter(IGuideView& view, std::string dataFolder, std::string language,
                    std::shared_ptr<IHttpService> http, TClock clock = {});
    // Cancels running work and waits for it.
    ~TGuidePresenter();
    TGuidePresenter(const TGuidePresenter&) = delete;
    TGuidePresenter& operator=(const TGuidePresenter&) = delete;

    // Opens and checks the database in the background, then updates what is due.
    void Start();
    // A local XMLTV file or an http(s) address; one that is in the list already is read again.
    void Add(const std::string& fileOrAddress);
    void Remove(const std::string& source);
    void Update(const std::string& source);
    // Queues the address guides last updated a day ago or longer; the window calls it now and then.
    void UpdateDue();
    // Stops the running work and drops the queued work; the guides stay as they were.
    void Cancel();
    bool Busy() const;

    // A playlist names its guide: asks the user the first time whether to add it.
    void OfferGuide(const std::string& address);

    std::vector<TGuideRow> Guides();
    // Matching by tvg-id first, else by name; empty where nothing matches or there is no guide yet.
    TGuideNowNext NowNext(const std::optional<std::string>& tvgId, std::string_view name);
    std::vector<TGuideProgramme> Programmes(const std::optional<std::string>& tvgId, std::string_view name,
                                            std::int64_t from, std::int64_t to);
    // The logo address the guide gives the channel, matched as now and next are; empty for none.
    // Answered from memory after the first time, until the guides change.
    std::string Logo(const std::optional<std::string>& tvgId, std::string_view name);
    std::int64_t Now() const { return clock_(); }

private:
    enum class TWork { Open, Read, Remove };
    struct TPending {
        TWork Work;
        std::string Source;
        // Work the program started by itself: a failure waits for the next try instead of
        // interrupting the user.
        bool Quiet = false;
    };

    void Queue(TWork work, const std::string& source, bool quiet = false);
    void RunNext();
    void WorkDone(const TPending& work, const TGuideImportResult& result, bool databaseRebuilt);
    void OpenReader();
    std::optional<TGuideChannelId> FindChannel(const std::optional<std::string>& tvgId,
                                               std::string_view name);
    void SaveList();

    IGuideView& view_;
    std::string dataFolder_;
    std::string language_;
    std::shared_ptr<IHttpService> http_;
    TClock clock_;
    TGuideList list_;
    std::unique_ptr<TGuideUpdater> updater_;
    std::unique_ptr<TGuideReader> reader_;
    std::unique_ptr<TGuideNowNextCache> cache_;
    std::unique_ptr<TGuideLogoCache> logos_;
    std::deque<TPending> queue_;
    // Lets a completion see that the presenter is gone.
    std::shared_ptr<TGuidePresenter*> alive_;
};

} // namespace vistrel
