#pragma once

#include "guide/GuideTypes.h"

#include <QString>

namespace vistrel {

// "20:00–21:30" in the local time zone; only the start where the end is unknown.
QString GuideTimeSpan(const TGuideProgramme& programme);
// The lines of a channel's tooltip: the programme on now and the next one; empty when the guide
// knows neither.
QString GuideNowNextHint(const TGuideNowNext& nowNext);

} // namespace vistrel
