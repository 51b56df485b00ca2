// The rankings page: the table of proven runs, best first, each with a
// "Watch" link that opens the browser build playing that run's recording.
#pragma once

#include <string>
#include <vector>

#include "rankings/store.h"

namespace rankings {

struct PageLinks {
  std::string watch;   // the browser build's page; empty: no Watch links
  std::string origin;  // set when that page is elsewhere: the recordings' links are absolute
};

std::string Page(const std::vector<Run>& runs, bool factoryOnly, const PageLinks& links);

// Text and attribute values for HTML; a query value for URLs.
std::string EscapeHTML(const std::string& s);
std::string EscapeQuery(const std::string& s);

}  // namespace rankings
