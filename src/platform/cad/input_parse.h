// Reading answers: numbers, points and keywords as a user types them.
//
// Numbers are read in the C locale ("2.5", "-1e3"); nothing may follow them. Points are
//   x,y  or  x,y,z          absolute, in the current user coordinate system
//   *x,y[,z]                absolute, in world coordinates
//   @dx,dy[,dz]             relative to the last point ("@" alone is the last point)
//   d<a   or  @d<a          polar: distance d at angle a (degrees, counter-clockwise from x)
// Keyword lists are blank-separated words; the capital letters of a word are its abbreviation
// ("eXit": "x", "ex", "exi", "exit" all choose it), a word without capitals must be typed out.
// A list may end in "_" followed by global words, one for each local word; an answer with a
// leading "_" is matched against the global words, and a match answers with the global word.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cad/database_geometry.h"

namespace zun::cad {

std::optional<double> ParseNumber(std::string_view text);

struct ParsedPoint {
    AcGePoint3d point;   // in user coordinates, or world when `world` is set
    bool world = false;  // given with "*"
    bool hasZ = false;   // a z was given
};
// `lastPoint` is in user coordinates; `angleBase` is the direction of angle 0 (radians).
std::optional<ParsedPoint> ParsePoint(std::string_view text, const AcGePoint3d& lastPoint);

struct Keyword {
    std::wstring local;   // as the list writes it
    std::wstring global;  // the global word, or the local one when the list has none
};
std::vector<Keyword> ParseKeywordList(std::wstring_view list);
// The keyword the answer chooses, or null. An exact (case-blind) word wins over abbreviations.
const Keyword* MatchKeyword(const std::vector<Keyword>& keywords, std::wstring_view answer);

}  // namespace zun::cad
