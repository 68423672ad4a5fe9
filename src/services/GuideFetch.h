#pragma once

#include "guide/GuideImport.h"
#include "guide/GuideUpdater.h"
#include "services/HttpServiceInterface.h"

#include <memory>
#include <string>

namespace vistrel {

class TGuideDatabase;

// Downloads the XMLTV guide at an http(s) address (plain or gzip) into downloadPath and imports it
// as the guide of that address; the download is removed afterwards. A failed, cut-off or cancelled
// download leaves the previous guide as it was. Progress runs over the download and then the import
// (each half of the total).
TGuideImportResult FetchGuide(IHttpService& http, TGuideDatabase& database, const std::string& url,
                              const std::string& downloadPath, const TGuideImportOptions& options);

// The same as a job of the guide updater, for guides from addresses.
TGuideUpdater::TJob GuideFetchJob(std::shared_ptr<IHttpService> http, std::string url,
                                  std::string downloadPath, std::string language);

} // namespace vistrel
