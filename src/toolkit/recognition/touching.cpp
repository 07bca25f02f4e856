// Splitting characters that touch, with reference patterns.
//
// A character is described column by column: for a number of evenly spaced columns (about 16 per
// character height, plus 2) the bottom and top edge of its ink relative to the whole height, the
// share of ink between them, the edges' slopes and how far the column's middle lies from ink. The
// unknown's column steps are matched by dynamic programming against a chain of reference
// patterns, each a character's steps, where a reference step may repeat (a wider character) and
// an unknown step may repeat (a narrower one) at a weighted cost, and entering a new reference
// costs a penalty. Where one reference of the cheapest chain ends and the next begins the
// character is cut. Only the cut positions are used, not which references matched.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <new>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/recognition/characters.h"

namespace zun::recognition {
namespace {

constexpr int32_t kImageColumns = 200;
constexpr int32_t kImageRows = 70;
constexpr int32_t kMaxSteps = 100;
constexpr int32_t kStepsPerHeight = 16;
constexpr int32_t kLabelBytes = 15;
constexpr int32_t kMaxCutPositions = 97;
constexpr int32_t kSmallestSplit = 4;
constexpr double kHuge = 1e20;

struct refImage {
    std::vector<uint8_t> cells = std::vector<uint8_t>(kImageColumns * kImageRows);  // [col][row]
    std::string label;
    int32_t cols = 0;
    int32_t rows = 0;
    uint8_t& at(int32_t c, int32_t r) { return cells[c * kImageRows + r]; }
    uint8_t at(int32_t c, int32_t r) const { return cells[c * kImageRows + r]; }
    void Clear() { std::fill(cells.begin(), cells.end(), 0); }
};

struct refStep {
    double min = 0, max = 0, rho = 0, ls = 0, us = 0, md = 0;
};

struct refPattern {
    double stepsize = 0;
    std::string label;
    std::vector<refStep> steps;
};

struct TouchState {
    std::vector<refPattern> refPatternList;
    bool refPatternsLoaded = false;
    double refEntryPenalty = 0.4;
    double refStepWeight = 1.4;
};

TouchState& Touch() {
    static TouchState state;
    return state;
}

double RoundHalfAway(double v) {
    return std::round(v);
}

// The slope feature of an edge at step i: 0.5, a quarter up or down for each neighbour that lies
// lower or higher, 1 or 0 where the edge jumps by more than a quarter of the height.
double Slope(const std::vector<int32_t>& edge, size_t i, double rows) {
    double a = 0, b = 0;
    const size_t n = edge.size();
    if (i > 0) a = edge[i] > edge[i - 1] ? 0.25 : edge[i] < edge[i - 1] ? -0.25 : 0;
    if (i + 1 < n) b = edge[i] < edge[i + 1] ? 0.25 : edge[i] > edge[i + 1] ? -0.25 : 0;
    double s = 0.5 + a + b;
    if (i > 0 && i + 1 < n) {
        if (edge[i + 1] - edge[i - 1] > rows / 4)
            s = 1;
        else if (edge[i - 1] - edge[i + 1] > rows / 4)
            s = 0;
    }
    return s;
}

refPattern BuildRefPattern(const refImage& image) {
    refPattern p;
    const double C = image.cols, R = std::max(image.rows, 1);
    const int32_t count =
        std::min(static_cast<int32_t>(RoundHalfAway(C / R * kStepsPerHeight + 2)), kMaxSteps);
    p.stepsize = C / count;
    p.label = image.label;
    std::vector<int32_t> bottom(count, 0), top(count, 0), ink(count, 0);
    std::vector<double> md(count, 0.5);
    int32_t D = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t f = static_cast<int32_t>(RoundHalfAway(i * p.stepsize));
        if (f < 0 || f >= image.cols) continue;
        int32_t least = -1, greatest = -1;
        for (int32_t r = 0; r < image.rows; ++r)
            if (image.at(f, r)) {
                if (least < 0) least = r;
                greatest = r;
                ++ink[i];
            }
        if (ink[i] == 0) continue;
        bottom[i] = greatest;
        top[i] = least;
        D = std::max(D, greatest);
        const int32_t m = static_cast<int32_t>(RoundHalfAway((greatest + least) / 2.0));
        int32_t e = INT32_MAX;
        for (int32_t r = 0; r < image.rows; ++r)
            if (image.at(f, r)) e = std::min(e, std::abs(r - m));
        const double s = std::abs(least - greatest);
        md[i] = s > 0.5 ? 2.0 * e / s : 0.5;
    }
    p.steps.resize(count);
    for (int32_t i = 0; i < count; ++i) {
        refStep& st = p.steps[i];
        st.ls = Slope(bottom, i, image.rows);
        st.us = Slope(top, i, image.rows);
        st.md = md[i];
        st.max = 1 - double(top[i]) / (D + 1);
        st.min = 1 - double(bottom[i] + 1) / (D + 1);
        if (st.max - st.min < 0.0001 || ink[i] < 0.0001) {
            st.rho = 0;
            st.max = 0;
            st.min = 1;
            st.md = 0.5;
        } else {
            st.rho = ink[i] / ((st.max - st.min) * (D + 1));
        }
    }
    return p;
}

// Two doubles, one reference in each lane, and what comparing two of them gives: all bits of a
// lane set where it holds.
using Two = double __attribute__((vector_size(2 * sizeof(double))));
using Mask = int64_t __attribute__((vector_size(2 * sizeof(int64_t))));

Two Select(Mask mask, Two yes, Two no) {
    return reinterpret_cast<Two>((mask & reinterpret_cast<Mask>(yes)) |
                                 (~mask & reinterpret_cast<Mask>(no)));
}

// Lane by lane, a where a < b, else b.
Two Lesser(Two a, Two b) {
#if defined(__SSE2__)
    return reinterpret_cast<Two>(
        _mm_min_pd(reinterpret_cast<__m128d>(a), reinterpret_cast<__m128d>(b)));
#else
    return Select(a < b, a, b);
#endif
}

// Rounded to single precision, as the match keeps its costs, and back. On x86-64 through the
// processor's own conversions: built from the two lanes, the rounding is dropped altogether by
// the optimiser of g++ 12, so an optimised build kept its costs in double precision and cut
// touching characters elsewhere than a debug build.
Two ToSingle(Two v) {
#if defined(__SSE2__)
    return reinterpret_cast<Two>(_mm_cvtps_pd(_mm_cvtpd_ps(reinterpret_cast<__m128d>(v))));
#else
    return Two{double(float(v[0])), double(float(v[1]))};
#endif
}

// The steps of every reference pattern, the references two by two side by side: each pair's
// steps lie in one run, the step s of both references in one `TwoSteps`, so that a match works
// out the costs of two references at once. The shorter reference of a pair has empty steps after
// its own, worked out and never read. References of about the same length are paired, and each
// keeps its place in the order of the list, which the match follows where the order counts.
struct ReferenceSteps {
    struct TwoSteps {
        Two min, max, rho, ls, us, md;
    };
    struct Pair {
        size_t first;   // the pair's first step
        size_t length;  // steps of the longer reference
    };
    std::vector<TwoSteps> steps;
    std::vector<Pair> pairs;
    std::vector<size_t> endOf, laneOf;  // each reference's last step and lane, by its place

    explicit ReferenceSteps(const std::vector<refPattern>& refs) {
        const size_t K = refs.size();
        endOf.resize(K);
        laneOf.resize(K);
        std::vector<size_t> byLength(K);
        for (size_t k = 0; k < K; ++k) byLength[k] = k;
        std::stable_sort(byLength.begin(), byLength.end(), [&](size_t a, size_t b) {
            return refs[a].steps.size() < refs[b].steps.size();
        });
        for (size_t i = 0; i < K; i += 2) {
            const size_t a = byLength[i], b = i + 1 < K ? byLength[i + 1] : a;
            const std::vector<refStep>& ra = refs[a].steps;
            const std::vector<refStep>& rb = refs[b].steps;
            const Pair pair{steps.size(), std::max(ra.size(), rb.size())};
            endOf[a] = pair.first + ra.size() - 1;
            endOf[b] = pair.first + rb.size() - 1;
            laneOf[b] = 1;
            laneOf[a] = 0;  // a last one alone fills both lanes
            const refStep none;
            for (size_t s = 0; s < pair.length; ++s) {
                const refStep& x = s < ra.size() ? ra[s] : none;
                const refStep& y = s < rb.size() ? rb[s] : none;
                steps.push_back(TwoSteps{Two{x.min, y.min}, Two{x.max, y.max}, Two{x.rho, y.rho},
                                         Two{x.ls, y.ls}, Two{x.us, y.us}, Two{x.md, y.md}});
            }
            pairs.push_back(pair);
        }
    }
    size_t References() const { return endOf.size(); }
    size_t Total() const { return steps.size(); }

    // The sum of the squared differences of the six features between u and every step (each
    // lane adds its squares in the same order as one step alone would).
    void Distances(const refStep& u, std::vector<Two>& out) const {
        out.resize(steps.size());
        const Two umin = {u.min, u.min}, umax = {u.max, u.max}, urho = {u.rho, u.rho};
        const Two uls = {u.ls, u.ls}, uus = {u.us, u.us}, umd = {u.md, u.md};
        for (size_t i = 0; i < steps.size(); ++i) {
            const TwoSteps& r = steps[i];
            const Two a = umin - r.min, b = umax - r.max, c = urho - r.rho;
            const Two d = uls - r.ls, e = uus - r.us, f = umd - r.md;
            out[i] = a * a + b * b + c * c + d * d + e * e + f * f;
        }
    }
};

// The unknown step before the start of the reference that ends best at each unknown step. The
// cost and start tables of the previous and the current unknown step lie as the references'
// steps do, two references side by side; the costs are held in single precision, as doubles,
// and the starts, small whole numbers, as doubles too.
std::vector<int32_t> MatchReferences(const refPattern& u, const ReferenceSteps& refs) {
    const TouchState& t = Touch();
    const size_t K = refs.References();
    const size_t n = u.steps.size();
    std::vector<int32_t> starts(n, -1);
    if (K == 0 || n == 0) return starts;
    const size_t total = refs.Total();
    std::vector<Two> T(total), Tp(total), S(total, Two{-1, -1}), Sp(total);
    std::vector<Two> dist;
    refs.Distances(u.steps[0], dist);
    for (const ReferenceSteps::Pair& pair : refs.pairs) {
        Two sum = {0, 0};
        for (size_t s = pair.first; s < pair.first + pair.length; ++s) {
            sum = ToSingle(sum + dist[s]);
            T[s] = sum;
        }
    }
    const auto cost = [&](const std::vector<Two>& table, size_t k) {
        return table[refs.endOf[k]][refs.laneOf[k]];
    };
    const auto bestEnd = [&](size_t j) {
        size_t best = 0;
        for (size_t k = 1; k < K; ++k)
            if (cost(T, k) < cost(T, best)) best = k;
        starts[j] = static_cast<int32_t>(cost(S, best));
    };
    bestEnd(0);
    const Two W = {t.refStepWeight, t.refStepWeight}, huge = {kHuge, kHuge};
    // Costs are capped at `huge`; none is ever NaN, so the lesser of two is the one a strict
    // comparison keeps.
    const auto capped = [&](Two v) { return Lesser(v, huge); };
    for (size_t j = 1; j < n; ++j) {
        std::swap(T, Tp);  // every cell of T and S is written below
        std::swap(S, Sp);
        refs.Distances(u.steps[j], dist);
        double e = 1e20;
        for (size_t k = 0; k < K; ++k)
            if (e > cost(Tp, k)) e = cost(Tp, k) + t.refEntryPenalty;
        const Two E = {e, e}, before = {double(j) - 1, double(j) - 1};
        for (const ReferenceSteps::Pair& pair : refs.pairs) {
            // The first step of a reference: entered anew, or going on from the previous step.
            const size_t s0 = pair.first;
            const Mask anew = Tp[s0] > E;
            T[s0] = ToSingle(dist[s0] + Select(anew, E, Tp[s0]));
            S[s0] = Select(anew, before, Sp[s0]);
            // A later step: the diagonal, else the reference step repeated, else the unknown
            // step repeated, each taken only when strictly cheaper.
            for (size_t s = s0 + 1; s < s0 + pair.length; ++s) {
                const Two d = dist[s];
                Two F = capped(d + Tp[s - 1]);
                Two start = Sp[s - 1];
                const Two repeatReference = capped(W * d + Tp[s]);
                const Mask referenceWins = repeatReference < F;
                start = Select(referenceWins, Sp[s], start);
                F = Lesser(repeatReference, F);
                const Two repeatUnknown = capped(W * d + T[s - 1]);
                const Mask unknownWins = repeatUnknown < F;
                start = Select(unknownWins, S[s - 1], start);
                F = Lesser(repeatUnknown, F);
                T[s] = ToSingle(F);
                S[s] = start;
            }
        }
        bestEnd(j);
    }
    return starts;
}

std::vector<int32_t> TraceReferencePath(const refPattern& u, const std::vector<int32_t>& starts) {
    std::vector<int32_t> ends;
    const double z = u.stepsize;
    for (int32_t v = static_cast<int32_t>(u.steps.size()) - 1; v >= 0; v = starts[v]) {
        if (static_cast<int32_t>(ends.size()) < kMaxCutPositions)
            ends.push_back(static_cast<int32_t>(RoundHalfAway(z * v + z / 2)));
        else
            break;
    }
    ends.push_back(0);
    std::sort(ends.begin(), ends.end());
    return ends;
}

// The matches made so far, by the features of the unknown's steps: the match depends on nothing
// else, and a page holds many characters alike to the last bit (the same letter of one face and
// size, specks of a few pixels).
using MatchCache = std::map<std::vector<double>, std::vector<int32_t>>;

// The cut positions of a character: column offsets from its left edge, 0 first.
std::vector<int32_t> ClassifyGlyph(const refImage& image, const ReferenceSteps& refs,
                                   MatchCache& matches) {
    const refPattern u = BuildRefPattern(image);
    if (u.steps.empty()) return {};
    std::vector<double> features;
    features.reserve(u.steps.size() * 6);
    for (const refStep& st : u.steps)
        features.insert(features.end(), {st.min, st.max, st.rho, st.ls, st.us, st.md});
    auto found = matches.find(features);
    if (found == matches.end())
        found = matches.emplace(std::move(features), MatchReferences(u, refs)).first;
    return TraceReferencePath(u, found->second);
}

bool StartsWith(const std::string& line, char c) {
    return !line.empty() && line[0] == c;
}

// Reads one pattern into the image; false at the end of the file or a damaged pattern.
bool ReadReferenceImage(const std::vector<std::string>& lines, size_t& at, refImage& image,
                        bool* hasInk) {
    while (at < lines.size() && !StartsWith(lines[at], '-')) ++at;
    if (at >= lines.size()) return false;
    ++at;
    if (at >= lines.size()) return false;
    const std::string& labelLine = lines[at++];
    const size_t q = labelLine.find('\'');
    if (q == std::string::npos) return false;
    const size_t q2 = labelLine.find('\'', q + 1);
    image.label = labelLine.substr(q + 1, (q2 == std::string::npos ? labelLine.size() : q2) - q - 1)
                      .substr(0, kLabelBytes);
    if (at >= lines.size() || lines[at].find(':') == std::string::npos) return false;
    ++at;
    while (at < lines.size() && !StartsWith(lines[at], '|')) ++at;
    if (at >= lines.size()) return false;
    image.Clear();
    int32_t xmin = kImageColumns, ymin = kImageRows, xmax = -1, ymax = -1;
    std::vector<std::pair<int32_t, int32_t>> ink;
    for (int32_t j = 0; at < lines.size() && StartsWith(lines[at], '|'); ++at, ++j) {
        if (j >= kImageRows) continue;
        const std::string& line = lines[at];
        for (int32_t i = 0; i < kImageColumns && i < static_cast<int32_t>(line.size()); ++i)
            if (line[i] == '*') {
                ink.emplace_back(i, j);
                xmin = std::min(xmin, i);
                xmax = std::max(xmax, i);
                ymin = std::min(ymin, j);
                ymax = std::max(ymax, j);
            }
    }
    if (at < lines.size()) ++at;  // the line that ends the pattern
    *hasInk = !ink.empty();
    if (ink.empty()) return true;
    for (const auto& [i, j] : ink) image.at(i - xmin, j - ymin) = 1;
    image.cols = xmax - xmin + 1;
    image.rows = ymax - ymin + 1;
    return true;
}

// Forgets every loaded pattern.
void FreeReferencePatterns() {
    Touch().refPatternList.clear();
    Touch().refPatternsLoaded = false;
}

int32_t LoadReferencePatterns(const char* name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) return 1;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    if (std::none_of(lines.begin(), lines.end(),
                     [](const std::string& l) { return StartsWith(l, '-'); }))
        return 1;
    TouchState& t = Touch();
    t.refPatternList.clear();
    try {
        refImage image;
        size_t at = 0;
        bool hasInk = false;
        while (ReadReferenceImage(lines, at, image, &hasInk))
            if (hasInk) t.refPatternList.push_back(BuildRefPattern(image));
    } catch (const std::bad_alloc&) {
        t.refPatternList.clear();
        return 2;
    }
    return t.refPatternList.empty() ? 1 : 0;
}

int32_t LoadClassifierSettings(const char* name) {
    if (!name || !*name) return 1;
    std::FILE* f = std::fopen(name, "r");
    if (!f) return 1;
    char line[1024];
    double values[2];
    int32_t read = 0;
    while (read < 2 && std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "%lf", &values[read]) == 1)
            ++read;
        else
            break;
    std::fclose(f);
    if (read < 2) return 1;
    Touch().refEntryPenalty = values[0];
    Touch().refStepWeight = values[1];
    return 0;
}

}  // namespace

bool ReferencePatternsLoaded() {
    return Touch().refPatternsLoaded;
}

int32_t reditOpTextTouchInit(const char* cfgFileName, const char* refFileName) {
    TouchState& t = Touch();
    if (!refFileName || !*refFileName) {
        FreeReferencePatterns();
        return 1;
    }
    LoadClassifierSettings(cfgFileName);
    const int32_t r = LoadReferencePatterns(refFileName);
    if (r == 0) t.refPatternsLoaded = true;
    if (r != 0 && t.refPatternList.empty()) t.refPatternsLoaded = false;
    return r;
}

bool SplitTouchingCharacters(std::vector<charNode>* nodes, int32_t maxCharSize,
                             int32_t minCharSize) {
    try {
        refImage image;
        const ReferenceSteps refs(Touch().refPatternList);
        MatchCache matches;
        std::vector<charNode> out;
        out.reserve(nodes->size());
        for (charNode& node : *nodes) {
            const CharExtent e = CharacterExtent(node);
            const int32_t w = e.xmax - e.xmin, h = e.ymax - e.ymin, g = std::max(w, h);
            if (g < minCharSize || g > maxCharSize || w >= kImageColumns || h >= kImageRows ||
                g <= kSmallestSplit) {
                out.push_back(std::move(node));
                continue;
            }
            image.Clear();
            for (const PixelPoint& p : node.points)
                image.at(static_cast<int32_t>(p.x) - e.xmin, static_cast<int32_t>(p.y) - e.ymin) =
                    1;
            image.cols = w + 1;
            image.rows = h + 1;
            const std::vector<int32_t> q = ClassifyGlyph(image, refs, matches);
            if (q.size() <= 2) {
                out.push_back(std::move(node));
                continue;
            }
            for (size_t i = 1; i < q.size(); ++i) {
                const int32_t from = i == 1 ? e.xmin : e.xmin + q[i - 1] + 1;
                const int32_t to = e.xmin + q[i];
                charNode piece;
                for (const PixelPoint& p : node.points) {
                    const int32_t x = static_cast<int32_t>(p.x);
                    if (x >= from && x <= to) piece.points.push_back(p);
                }
                if (piece.points.empty()) continue;
                const CharExtent pe = CharacterExtent(piece);
                piece.centreX = pe.xmin + (pe.xmax - pe.xmin) / 2;
                piece.centreY = pe.ymin + (pe.ymax - pe.ymin) / 2;
                out.push_back(std::move(piece));
            }
        }
        *nodes = std::move(out);
        return true;
    } catch (const std::bad_alloc&) {
        kestrix::FailTool(kestrix::tool_error::kFailed, "ERROR: Can't allocate new character node");
        return false;
    }
}

}  // namespace zun::recognition
