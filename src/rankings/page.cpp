/*
 * Builds the rankings page as one string: a fixed head, the switch between all and factory
 * settings, then a table of the runs given or a line saying there are none. Each run's recording
 * path is made once and serves both of its links, with text going through EscapeHTML and the
 * replay address through EscapeQuery first. Nothing is sorted or stored here, so the caller's
 * order of runs decides the ranks.
 */
#include "rankings/page.h"

#include "rankings/verify.h"

namespace rankings {

std::string EscapeHTML(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string EscapeQuery(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that a byte above 127 still gives two indexes from 0 to 15; a negative char would
  // index outside hex. A slash, 0x2F, becomes %2F.
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string Page(const std::vector<Run>& runs, bool factoryOnly, const PageLinks& links) {
  std::string h = R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Kestrove rankings</title>
<style>
body { background: #0b0820; color: #e8e4ff; font: 16px/1.4 monospace; margin: 2em auto; max-width: 56em; padding: 0 1em; }
h1 { color: #ffd84a; letter-spacing: 0.2em; }
table { border-collapse: collapse; width: 100%; }
th, td { padding: 0.3em 0.6em; text-align: left; border-bottom: 1px solid #2c2660; }
td.n { text-align: right; }
a { color: #7fd8ff; }
p.note { color: #a49fd0; }
</style></head><body>
<h1>KESTROVE RANKINGS</h1>
<p class="note">Every score here was proven: the server played the game's own recording again on the board and reached the same score.</p>
<p>)";
  h += factoryOnly ? R"(<a href="/">All settings</a> | Factory settings only)"
                   : R"(All settings | <a href="/?settings=factory">Factory settings only</a>)";
  h += "</p>\n";
  if (runs.empty()) {
    h += "<p id=\"empty\">No proven runs yet.</p>\n";
  } else {
    h += "<table id=\"scores\"><thead><tr><th>Rank</th><th>Name</th><th>Score</th><th>Level</th><th>Date</th>"
         "<th>Settings</th><th></th></tr></thead><tbody>\n";
    int rank = 0;
    for (const Run& r : runs) {
      const std::string rec = "/api/runs/" + std::to_string(r.id);
      // The date is the first ten characters of verified; substr takes a shorter text as it is.
      h += "<tr data-id=\"" + std::to_string(r.id) + "\"><td class=\"n\">" + std::to_string(++rank) + "</td><td>" +
           EscapeHTML(r.name) + "</td><td class=\"n\">" + std::to_string(r.score) + "</td><td class=\"n\">" +
           std::to_string(r.level) + "</td><td>" + EscapeHTML(r.verified.substr(0, 10)) + "</td><td>" +
           EscapeHTML(SettingsText(r.dsw1, r.dsw2, r.relaxed)) + "</td><td>";
      // The order of escaping matters: the recording's address is first made a query value, so run
      // 7 without an origin gives ?replay=%2Fapi%2Fruns%2F7, and then the whole link is made fit
      // for the attribute.
      if (!links.watch.empty()) {
        h += "<a class=\"watch\" href=\"" + EscapeHTML(links.watch + "?replay=" + EscapeQuery(links.origin + rec)) +
             "\">Watch</a> ";
      }
      h += "<a href=\"" + rec + "\">Recording</a></td></tr>\n";
    }
    h += "</tbody></table>\n";
  }
  h += "</body></html>\n";
  return h;
}

}  // namespace rankings
