// From recognised characters to text strings, and the conversion that runs the whole road.
//
// For each search orientation the characters are seen in a frame turned back by that
// orientation, so that their lines run horizontally. They are put in line order (a character
// wholly above another comes first) and then in reading order along each line, and joined into
// strings: a character continues the string of the one before when the gap is at most the most
// spaces allowed (in units of the larger character size times the space size, widened for narrow
// characters such as 1 or l) and it overlaps the earlier characters of its line vertically by
// the alignment share of both heights. Gaps become space characters.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "platform/os/file_replace.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/recognition/characters.h"
#include "toolkit/recognition/word_lists.h"

namespace zun::recognition {
namespace {

constexpr double kTwoPi = 6.283185307;
constexpr double kNarrowShare = 0.3;
constexpr double kNarrowWidening = 1.9;
constexpr double kNoHistory = -100;
constexpr size_t kMaxRebuiltLength = 1023;
constexpr int32_t kFrameMargin = 8;

float Radians(int32_t degrees) {
    return static_cast<float>(degrees / 360.0 * kTwoPi);
}

// Turns (x, y) about (cx, cy) by t, counter-clockwise on the screen (y grows downwards).
PixelPoint RotatePoint(double c, double s, double cx, double cy, double x, double y) {
    const double u = x - cx;
    const double v = cy - y;
    return {cx + u * c - v * s, cy - (v * c + u * s)};
}

void CharacterBoxes(std::vector<charNode>& nodes, std::vector<charResult>& results) {
    for (size_t i = 0; i < nodes.size(); ++i) {
        charNode& node = nodes[i];
        charResult& r = results[i];
        CharBox box{1e300, -1e300, 1e300, -1e300};
        for (const PixelPoint& p : node.points) {
            box.xmin = std::min(box.xmin, p.x);
            box.xmax = std::max(box.xmax, p.x);
            box.ymin = std::min(box.ymin, p.y);
            box.ymax = std::max(box.ymax, p.y);
        }
        node.centreX = static_cast<int32_t>(std::floor((box.xmin + box.xmax) / 2));
        node.centreY = static_cast<int32_t>(std::floor((box.ymin + box.ymax) / 2));
        if (r.orientation == 0) {
            r.position = {box.xmin, box.ymax};
            r.box = box;
            continue;
        }
        const float t = Radians(r.orientation);
        const double c = std::cos(double(t)), s = std::sin(double(t));
        const double cx = node.centreX, cy = node.centreY;
        CharBox turned{cx, cx, cy, cy};
        for (const PixelPoint& p : node.points) {
            const PixelPoint q = RotatePoint(c, -s, cx, cy, p.x, p.y);
            turned.xmin = std::min(turned.xmin, q.x);
            turned.xmax = std::max(turned.xmax, q.x);
            turned.ymin = std::min(turned.ymin, q.y);
            turned.ymax = std::max(turned.ymax, q.y);
        }
        r.position = RotatePoint(c, s, cx, cy, turned.xmin, turned.ymax);
        r.box = turned;
    }
}

struct TextOutput {
    std::vector<std::string> strings;
    std::vector<double> heights;
    std::vector<gPoint> positions;
    std::vector<std::vector<std::optional<CharBox>>> boxes;  // per character; none for spaces
};

bool ShareLine(const CharBox& a, const CharBox& b) {
    return a.ymax > b.ymin && b.ymax > a.ymin;
}

bool Narrow(const CharBox& b) {
    return (b.xmax - b.xmin) < kNarrowShare * (b.ymax - b.ymin);
}

// Whether t shares a line with `box` and lies wholly to its right.
bool RightOf(const CharBox& t, const CharBox& box) {
    return ShareLine(t, box) && t.xmin > box.xmin && t.xmax > box.xmax;
}

// The characters seen so far, filed by the horizontal bands their boxes cover, so that those
// sharing a line with a character are found without looking at every other line. Two boxes that
// share a line overlap vertically and so meet in at least one band.
class LineIndex {
public:
    LineIndex(const std::vector<charResult>& results, double band)
        : results_(results), band_(std::max(band, 1.0)) {}
    void Add(size_t index) {
        const CharBox& box = results_[index].box;
        const size_t last = BandOf(box.ymax);
        if (bands_.size() <= last) bands_.resize(last + 1);
        for (size_t b = BandOf(box.ymin); b <= last; ++b) {
            bands_[b].members.push_back(index);
            bands_[b].greatestXmin = std::max(bands_[b].greatestXmin, box.xmin);
            bands_[b].greatestXmax = std::max(bands_[b].greatestXmax, box.xmax);
        }
    }
    // Whether some filed character at a position up to `last` (`at` gives each character's
    // position) lies on the line of `box` and wholly to its right.
    bool AnyRightOf(const CharBox& box, const std::vector<size_t>& at, size_t last) const {
        const size_t lastBand = std::min(BandOf(box.ymax), bands_.empty() ? 0 : bands_.size() - 1);
        for (size_t b = BandOf(box.ymin); b <= lastBand && b < bands_.size(); ++b) {
            const Band& band = bands_[b];
            if (band.greatestXmin <= box.xmin || band.greatestXmax <= box.xmax) continue;
            for (size_t index : band.members)
                if (at[index] <= last && RightOf(results_[index].box, box)) return true;
        }
        return false;
    }
    // Calls `visit` for each filed character that shares a line with `box` (some more than
    // once) until it answers false; false when it did.
    template <typename Visit>
    bool ForEachOnLine(const CharBox& box, Visit visit) const {
        const size_t last = std::min(BandOf(box.ymax), bands_.empty() ? 0 : bands_.size() - 1);
        for (size_t b = BandOf(box.ymin); b <= last && b < bands_.size(); ++b)
            for (size_t index : bands_[b].members)
                if (ShareLine(results_[index].box, box) && !visit(results_[index])) return false;
        return true;
    }

private:
    struct Band {
        std::vector<size_t> members;
        double greatestXmin = -1e300;  // over the members, to pass over a band at once
        double greatestXmax = -1e300;
    };
    size_t BandOf(double y) const { return static_cast<size_t>(std::max(y, 0.0) / band_); }
    const std::vector<charResult>& results_;
    double band_;
    std::vector<Band> bands_;
};

// The middle box height, the band height of the line index.
double TypicalHeight(const std::vector<charResult>& results) {
    std::vector<double> heights;
    for (const charResult& r : results) heights.push_back(r.box.ymax - r.box.ymin);
    if (heights.empty()) return 1;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return heights[heights.size() / 2];
}

struct StringBuilder {
    const std::vector<charNode>& nodes;
    std::vector<charResult>& results;
    std::vector<size_t>& order;  // reading order of the characters, kept between orientations
    const ConvertRequest& request;
    double offsetX = 0;
    double offsetY = 0;

    void BoxesInTextFrame(int32_t a) {
        const float t = Radians(a);
        const double c = std::cos(double(t)), s = std::sin(double(t));
        double leastX = 0, leastY = 0;
        for (size_t i = 0; i < nodes.size(); ++i) {
            CharBox box{1e300, -1e300, 1e300, -1e300};
            for (const PixelPoint& p : nodes[i].points) {
                const PixelPoint q = RotatePoint(c, -s, 0, 0, p.x, p.y);
                box.xmin = std::min(box.xmin, q.x);
                box.xmax = std::max(box.xmax, q.x);
                box.ymin = std::min(box.ymin, q.y);
                box.ymax = std::max(box.ymax, q.y);
            }
            results[i].box = box;
            leastX = std::min(leastX, box.xmin);
            leastY = std::min(leastY, box.ymin);
        }
        offsetX = leastX < 0 ? std::trunc(1 - leastX) : 0;
        offsetY = leastY < 0 ? std::trunc(1 - leastY) : 0;
        for (charResult& r : results) {
            r.box.xmin += offsetX;
            r.box.xmax += offsetX;
            r.box.ymin += offsetY;
            r.box.ymax += offsetY;
        }
    }

    const CharBox& Box(size_t at) const { return results[order[at]].box; }

    void LineOrder() {
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (size_t i = 0; i + 1 < order.size(); ++i)
                if (Box(i + 1).ymax < Box(i).ymin) {
                    std::swap(order[i], order[i + 1]);
                    swapped = true;
                }
        }
    }

    void ReadingOrder() { SortReadingOrder(results, order); }

    bool Takes(const charResult& r, int32_t a) const { return r.orientation == a && r.label[0]; }

    // Whether c overlaps the earlier characters of its line (in `earlier`) by the alignment share
    // of both heights; at least one must have been compared.
    static bool Aligned(const CharBox& c, const LineIndex& earlier, double align) {
        const double ch = c.ymax - c.ymin;
        bool compared = false;
        const bool all = earlier.ForEachOnLine(c, [&](const charResult& e) {
            const double eh = e.box.ymax - e.box.ymin;
            if (!(eh > 0 && ch > 0)) return true;
            compared = true;
            const double overlap = std::min(e.box.ymax, c.ymax) - std::max(e.box.ymin, c.ymin);
            return !(overlap < align * eh || overlap < align * ch);
        });
        return all && compared;
    }

    TextOutput Join(int32_t a) {
        TextOutput out;
        const double align = std::max(request.charAlignment, 0) / 100.0;
        const double unit0 = request.spaceSize > 0 ? request.spaceSize : 1;
        std::optional<size_t> prev;
        uint64_t n = 0;
        double g = kNoHistory, h = kNoHistory;
        int64_t heightSum = 0, entries = 0;
        LineIndex earlier(results, TypicalHeight(results));
        const auto close = [&] {
            if (!out.strings.empty())
                out.heights.back() = entries > 0 ? double(heightSum / entries) : 0;
        };
        for (size_t at = 0; at < order.size(); ++at) {
            const charResult& c = results[order[at]];
            if (!Takes(c, a)) continue;
            bool newString = true;
            double unit = unit0;
            int32_t s = c.size;
            if (prev) {
                const charResult& p = results[order[*prev]];
                unit = h > 0 ? (2 * unit0 + h) / 3 : unit0;
                if (Narrow(c.box) || Narrow(p.box)) unit *= kNarrowWidening;
                const double d = std::fabs(c.box.xmin - p.box.xmax);
                s = std::max(c.size, p.size);
                if (std::trunc(d / (s * unit)) <= request.maxSpaces) {
                    g = d / s;
                    newString = !Aligned(c.box, earlier, align);
                }
            }
            if (newString) {
                close();
                out.strings.emplace_back();
                out.heights.push_back(0);
                out.positions.push_back({c.position.x, c.position.y});
                out.boxes.emplace_back();
                heightSum = entries = 0;
            } else {
                const charResult& p = results[order[*prev]];
                const double gap = std::trunc((c.box.xmin - p.box.xmax) / (s * unit));
                n = gap < 0 ? UINT64_MAX : static_cast<uint64_t>(gap);
                if (n > static_cast<uint64_t>(std::max(request.maxSpaces, 0))) n = 1;
                for (uint64_t k = 0; k < n; ++k) {
                    out.strings.back().push_back(' ');
                    out.boxes.back().push_back(std::nullopt);
                    heightSum += c.height;
                    ++entries;
                }
            }
            h = n == 0 ? g : kNoHistory;
            for (int32_t k = 0; k < kLabelLength && c.label[k]; ++k) {
                out.strings.back().push_back(static_cast<char>(c.label[k]));
                out.boxes.back().push_back(FrameBoxBack(c.box, a));
                heightSum += c.height;
                ++entries;
            }
            prev = at;
            earlier.Add(order[at]);
        }
        close();
        return out;
    }

    // The box corners taken back out of the text frame.
    CharBox FrameBoxBack(const CharBox& b, int32_t a) const {
        const float t = Radians(a);
        const double c = std::cos(double(t)), s = std::sin(double(t));
        const PixelPoint p1 = RotatePoint(c, s, 0, 0, b.xmin - offsetX, b.ymin - offsetY);
        const PixelPoint p2 = RotatePoint(c, s, 0, 0, b.xmax - offsetX, b.ymax - offsetY);
        return {p1.x, p2.x, p1.y, p2.y};
    }
};

// ---- The word check ----

struct WordCheckState {
    std::string trainWordFile;
    std::vector<std::string> loadedDictNames;
    std::vector<std::string> loadedMainNames;
};

WordCheckState& WordCheck() {
    static WordCheckState state;
    return state;
}

enum class Verdict { kAccepted, kIgnored, kCancelled };

// Asks about one word, showing a double frame around it.
Verdict CallWordVerify(const ConvertRequest& request, const std::string& word,
                       const std::string& dictionary, const std::string& proposed,
                       const std::vector<CharBox>& boxes, double stringHeight, int32_t orientation,
                       int32_t similarity, std::string* answer, bool* train) {
    *train = false;
    if (!request.wordVerify) {
        *answer = proposed;
        return Verdict::kAccepted;
    }
    const double factor = word.size() < 11 ? 1.2 : word.size() / 9.0;
    const int32_t scale = static_cast<int32_t>(std::trunc(stringHeight * factor));
    const CharBox& first = boxes.front();
    const CharBox& last = boxes.back();
    const int32_t cx = static_cast<int32_t>(std::trunc(first.xmin + last.xmax)) / 2;
    const int32_t cy = static_cast<int32_t>(std::trunc(first.ymin + last.ymax)) / 2;
    double lx = 1e300, ly = 1e300, gx = -1e300, gy = -1e300;
    for (const CharBox& b : boxes) {
        lx = std::min({lx, b.xmin, b.xmax});
        gx = std::max({gx, b.xmin, b.xmax});
        ly = std::min({ly, b.ymin, b.ymax});
        gy = std::max({gy, b.ymin, b.ymax});
    }
    const int32_t left = static_cast<int32_t>(std::trunc(lx - kFrameMargin));
    const int32_t top = static_cast<int32_t>(std::trunc(ly - kFrameMargin));
    const int32_t right = static_cast<int32_t>(std::trunc(gx + kFrameMargin));
    const int32_t bottom = static_cast<int32_t>(std::trunc(gy + kFrameMargin));
    std::vector<PixelPoint> frame;
    for (int32_t x = left + 2; x <= right - 3; ++x)
        for (int32_t y : {top, top + 1, bottom, bottom - 1})
            frame.push_back({double(x), double(y)});
    for (int32_t y = top; y <= bottom - 1; ++y)
        for (int32_t x : {left + 2, right - 2, left + 1, right - 1})
            frame.push_back({double(x), double(y)});
    SetVerifyDisplay(std::move(frame), scale, cx, cy);
    char buffer[kWordAnswerLength + 1] = {};
    std::strncpy(buffer, proposed.c_str(), kWordAnswerLength);
    double orient = orientation;
    int32_t trainFlag = WordCheck().trainWordFile.empty() ? 0 : 1;
    const int32_t result = request.wordVerify(word.c_str(), dictionary.c_str(), proposed.c_str(),
                                              buffer, kWordAnswerLength, &orient, similarity,
                                              ShowVerifyRegion, EmitOutlineRuns, &trainFlag);
    ClearVerifyDisplay();
    buffer[kWordAnswerLength] = '\0';
    if (result == 0) return Verdict::kCancelled;
    *answer = buffer;
    *train = trainFlag == 1;
    return result < 0 ? Verdict::kIgnored : Verdict::kAccepted;
}

// Checks the words of every string; false when the user cancelled (the conversion then fails
// and the raster stays in the picture).
bool VerifyWords(const ConvertRequest& request, TextOutput& out, int32_t orientation) {
    for (size_t i = 0; i < out.strings.size(); ++i) {
        const std::string& text = out.strings[i];
        if (text.size() == 1 && text != "?") continue;
        std::string rebuilt;
        for (size_t at = 0; at < text.size();) {
            if (text[at] == ' ') {
                rebuilt.push_back(' ');
                ++at;
                continue;
            }
            const size_t end = std::min(text.find(' ', at), text.size());
            const std::string word = text.substr(at, end - at);
            std::vector<CharBox> boxes;
            for (size_t k = at; k < end; ++k)
                if (out.boxes[i][k]) boxes.push_back(*out.boxes[i][k]);
            at = end;
            if (word.size() > static_cast<size_t>(kMaxCompareLength)) {
                rebuilt += word;  // longer than any dictionary word: taken as recognised
                continue;
            }
            std::string dictionary;
            const int32_t s = CorrectWord(word, &dictionary);
            const std::string proposed =
                (s < request.wordLowSimilarity ? word : dictionary).substr(0, kWordAnswerLength);
            std::string answer = proposed;
            bool train = false;
            if (s <= request.wordHighSimilarity) {
                const Verdict v = CallWordVerify(request, word, dictionary, proposed, boxes,
                                                 out.heights[i], orientation, s, &answer, &train);
                if (v == Verdict::kCancelled) return false;
                if (v == Verdict::kIgnored) {
                    answer.clear();
                    rebuilt.clear();
                }
            }
            if (train && answer.substr(0, kWordAnswerLength) != proposed) {
                std::vector<char> copy(answer.begin(), answer.end());
                copy.push_back('\0');
                AddWord(copy.data(), WordCheck().trainWordFile.c_str());
            }
            rebuilt += answer;
        }
        if (rebuilt.size() > kMaxRebuiltLength) rebuilt.resize(kMaxRebuiltLength);
        out.strings[i] = rebuilt;
    }
    return true;
}

// The strings of one search orientation: the characters' boxes in the text frame, then lines and
// reading order, then the characters joined into strings.
TextOutput BuildTextStrings(const std::vector<charNode>& nodes, std::vector<charResult>& results,
                            std::vector<size_t>& order, const ConvertRequest& request,
                            int32_t angle) {
    StringBuilder builder{nodes, results, order, request};
    builder.BoxesInTextFrame(angle);
    builder.LineOrder();
    builder.ReadingOrder();
    return builder.Join(angle);
}

void EmitStrings(const ConvertRequest& request, TextOutput& out, int32_t orientation,
                 bool firstCall) {
    const int32_t count = static_cast<int32_t>(out.strings.size());
    std::vector<char*> texts;
    for (std::string& s : out.strings) texts.push_back(s.data());
    request.callback(count, count ? texts.data() : nullptr, count ? out.heights.data() : nullptr,
                     count ? out.positions.data() : nullptr, orientation, firstCall ? 1 : 0);
}

}  // namespace

void SortReadingOrder(const std::vector<charResult>& results, std::vector<size_t>& order) {
    // A pass looks at the pairs (i, i + 1) from the head and swaps one when a character at 0 to i
    // lies on the line of the one at i + 1 and wholly to its right. The swaps before the pair only
    // exchange characters within 0 to i, and the one at i + 1 is not moved until the pair is
    // looked at; so every pair of a pass is decided on the order as it stood when the pass began.
    // Nor can a pair swap unless the pass before swapped it or the pair after it: otherwise the
    // characters at 0 to i and the one at i + 1 are those that pass found no swap for. So the
    // first pass looks at every pair, and each later one only at the pairs beside the last swaps;
    // the passes end as before, with one that swaps nothing.
    const size_t n = order.size();
    if (n < 2) return;
    LineIndex characters(results, TypicalHeight(results));
    std::vector<size_t> at(results.size());
    for (size_t i = 0; i < n; ++i) {
        characters.Add(order[i]);
        at[order[i]] = i;
    }
    std::vector<size_t> look(n - 1), swaps;
    for (size_t i = 0; i + 1 < n; ++i) look[i] = i;
    while (!look.empty()) {
        swaps.clear();
        for (size_t i : look) {
            const CharBox& second = results[order[i + 1]].box;
            if (RightOf(results[order[i]].box, second) || characters.AnyRightOf(second, at, i))
                swaps.push_back(i);
        }
        look.clear();
        for (size_t i : swaps) {
            std::swap(order[i], order[i + 1]);
            at[order[i]] = i;
            at[order[i + 1]] = i + 1;
            if (i > 0 && (look.empty() || look.back() < i - 1)) look.push_back(i - 1);
            if (look.empty() || look.back() < i) look.push_back(i);
        }
    }
}

int32_t ConvertText(TPicture* picture, const ConvertRequest& request) {
    try {
        std::vector<charNode> nodes;
        if (!SegmentCharacters(picture, &nodes) || nodes.empty()) return 0;
        if (request.touchFlag && ReferencePatternsLoaded() &&
            !SplitTouchingCharacters(&nodes, request.maxCharSize, request.minCharSize))
            return 0;
        std::vector<charResult> results;
        if (!RecognizeCharacters(nodes, request, &results)) return 0;
        CharacterBoxes(nodes, results);
        std::vector<size_t> order(nodes.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        bool first = true;
        for (const icrOrientMap& map : Classifiers().maps) {
            TextOutput out = BuildTextStrings(nodes, results, order, request, map.angle);
            if (request.wordFlag && !VerifyWords(request, out, map.angle)) return 0;
            if (!request.callback) return 0;
            EmitStrings(request, out, map.angle, first);
            first = false;
        }
        return 1;
    } catch (const std::bad_alloc&) {
        kestrix::FailTool(kestrix::tool_error::kFailed, "ERROR: Memory allocation error\n");
        ClearVerifyDisplay();
        return 0;
    }
}

// ---- Word list operations ----

namespace {

constexpr int32_t kStatusNoFile = 19;
constexpr int32_t kStatusNoMemory = 2;
constexpr int32_t kStatusWriteFailed = 6;

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// A word list, opened for appending and reading so that a missing one is created empty. A list
// that can be read but not written (a shipped list in a folder the user may not write) is read
// all the same: it only fails when it cannot be read either.
File OpenWordList(const std::string& name) {
    if (name.empty()) return nullptr;
    if (std::FILE* f = std::fopen(name.c_str(), "a+")) return File(f);
    return File(std::fopen(name.c_str(), "r"));
}

}  // namespace

int32_t reditOpTextWordInit(int32_t count, char* const* names, int32_t* errorFlags,
                            int32_t trainIndex, const char* costFileName) {
    WordCheckState& state = WordCheck();
    if (count <= 0 || !names) {
        FreeWordLists("*");
        state.trainWordFile.clear();
        state.loadedDictNames.clear();
        state.loadedMainNames.clear();
        return 0;
    }
    {
        File costs(costFileName && *costFileName ? std::fopen(costFileName, "r") : nullptr);
        LoadSubstitutionCosts(costs.get());
    }
    std::vector<std::string> wanted, mains;
    for (int32_t i = 0; i < count; ++i) {
        if (errorFlags) errorFlags[i] = 0;
        wanted.push_back(names[i] ? names[i] : "");
        if (i != trainIndex) mains.push_back(wanted.back());
    }
    // The length slots hold the words of every main dictionary together: when one of those
    // loaded is no longer wanted, they are rebuilt from the dictionaries still wanted.
    bool rebuild = false;
    for (const std::string& name : state.loadedMainNames)
        if (!Contains(mains, name)) rebuild = true;
    if (rebuild) {
        FreeWordLists(nullptr);
        state.loadedMainNames.clear();
    }
    bool anyFailed = false;
    for (int32_t i = 0; i < count; ++i) {
        const std::string& name = wanted[i];
        const bool training = i == trainIndex;
        if (training) {
            if (state.trainWordFile == name && Contains(state.loadedDictNames, name)) continue;
            FreeWordLists(name.c_str());
        } else if (Contains(state.loadedMainNames, name)) {
            continue;
        }
        File file = OpenWordList(name);
        if (!file) {
            if (errorFlags) errorFlags[i] = 1;
            anyFailed = true;
            continue;
        }
        std::rewind(file.get());
        const int32_t r = LoadWordList(file.get(), training ? name.c_str() : nullptr);
        if (r == kStatusNoMemory) return kStatusNoMemory;
        if (training)
            state.trainWordFile = name;
        else
            state.loadedMainNames.push_back(name);
    }
    for (const std::string& name : state.loadedDictNames)
        if (!Contains(wanted, name)) {
            FreeWordLists(name.c_str());
            if (state.trainWordFile == name) state.trainWordFile.clear();
        }
    state.loadedDictNames = wanted;
    return anyFailed ? kStatusNoFile : 0;
}

int32_t reditOpTextWordSave(int32_t* numOfWords) {
    *numOfWords = 0;
    const std::string& name = WordCheck().trainWordFile;
    if (name.empty()) return 0;
    os::ReplacementFile out;
    if (out.Open(name)) return kStatusWriteFailed;
    try {
        if (!SaveWordLists(out.Stream(), name.c_str(), numOfWords)) return kStatusWriteFailed;
    } catch (const std::bad_alloc&) {
        return kStatusWriteFailed;
    }
    if (out.Commit()) {
        *numOfWords = 0;
        return kStatusWriteFailed;
    }
    return 0;
}

}  // namespace zun::recognition
