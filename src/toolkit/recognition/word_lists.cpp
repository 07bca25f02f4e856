// Word lists, the substitution-cost table and the weighted edit distance.
//
// The distance fills an (n + 1) x (m + 1) matrix of costs between the first i recognised and the
// first j dictionary characters, each cell the cheapest of a substitution (diagonal), a deletion
// of the recognised character (from above) or an insertion of the dictionary character (from the
// left); ties prefer the insertion, then the deletion. A row that lies wholly at or above the best
// cost found so far ends the comparison early. The steps traced back from the last cell give the
// corrected text: dictionary characters, except where a class code accepts the recognised one.
#include "toolkit/recognition/word_lists.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <new>
#include <vector>

namespace zun::recognition {
namespace {

constexpr int32_t kTableSize = 128;
constexpr int32_t kDefaultSubstitution = 90;
constexpr int32_t kDefaultEdit = 100;
constexpr int32_t kBlankEdit = 10;
constexpr int32_t kSlotCount = kMaxSlotWordLength + 1;
constexpr int32_t kLineLength = 512;
constexpr double kExact = 0.001;
constexpr double kPunctuationCost = 0.1;
constexpr int32_t kMaxLengthGap = 3;

struct LookAlike {
    char a;
    char b;
    uint8_t cost;
};
constexpr LookAlike kLookAlikes[] = {
    {'0', 'O', 0},  {'1', 'I', 10}, {'.', '-', 10}, {'8', 'B', 20}, {'5', 'S', 20}, {'2', 'Z', 20},
    {'0', 'D', 30}, {'4', 'A', 50}, {'6', 'C', 50}, {'7', 'T', 50}, {'6', 'G', 60}, {'9', 'P', 60},
    {'6', 'S', 70}, {'5', 'F', 80}, {'5', 'K', 80}, {'4', 'X', 80}, {'7', 'Y', 80}, {'Y', 'V', 80},
};

struct subCostTable {
    std::array<std::array<uint8_t, kTableSize>, kTableSize> sub{};
    std::array<uint8_t, kTableSize> del{};
    std::array<uint8_t, kTableSize> ins{};
    std::array<char, kTableSize> letterFor{};
    std::array<char, kTableSize> digitFor{};
};

struct WordListEntry {
    std::string text;
    bool hasClass = false;
};

struct NamedWordList {
    std::string name;
    std::vector<WordListEntry> entries;
};

struct WordList {
    std::array<std::vector<std::string>, kSlotCount> slots;
    std::deque<NamedWordList> named;  // newest first
    subCostTable costs;
    bool costsReady = false;
};

void SetDefaults(subCostTable& t);
void DeriveClassEntries(subCostTable& t);

WordList& Words() {
    static WordList state;
    if (!state.costsReady) {
        SetDefaults(state.costs);
        DeriveClassEntries(state.costs);
        state.costsReady = true;
    }
    return state;
}

const subCostTable& Costs() {
    return Words().costs;
}

void SetDefaults(subCostTable& t) {
    for (auto& row : t.sub) row.fill(kDefaultSubstitution);
    t.del.fill(kDefaultEdit);
    t.ins.fill(kDefaultEdit);
    t.del[' '] = kBlankEdit;
    t.ins[' '] = kBlankEdit;
    for (const LookAlike& p : kLookAlikes) {
        t.sub[uint8_t(p.a)][uint8_t(p.b)] = p.cost;
        t.sub[uint8_t(p.b)][uint8_t(p.a)] = p.cost;
    }
    t.sub['|']['1'] = 0;
    t.sub['|']['I'] = 0;
}

void DeriveClassEntries(subCostTable& t) {
    for (int32_t a = 0; a < kTableSize; ++a) {
        t.sub[a][uint8_t(kAnyClass)] = 0;
        t.sub[a][a] = 0;
    }
    for (int32_t a = 0; a < kTableSize; ++a) {
        char bestDigit = '0';
        for (char d = '0'; d <= '9'; ++d)
            if (t.sub[a][uint8_t(d)] < t.sub[a][uint8_t(bestDigit)]) bestDigit = d;
        t.digitFor[a] = bestDigit;
        t.sub[a][uint8_t(kDigitClass)] = t.sub[a][uint8_t(bestDigit)];
        char bestLetter = 'A';
        for (char l = 'A'; l <= 'Z'; ++l)
            if (t.sub[a][uint8_t(l)] < t.sub[a][uint8_t(bestLetter)]) bestLetter = l;
        t.letterFor[a] = bestLetter;
        t.sub[a][uint8_t(kLetterClass)] = t.sub[a][uint8_t(bestLetter)];
    }
}

bool IsClassCode(char c) {
    return c == kLetterClass || c == kDigitClass || c == kAnyClass;
}
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsPunctuation(char c) {
    return c == '.' || c == ',' || c == '-';
}

// Bytes above the table's range cost the defaults: 100 to delete or insert, 90 against anything
// else, 0 against themselves and the any class, the nearest capital letter and digit being A
// and 0.
uint8_t DeletionIn(const subCostTable& t, uint8_t a) {
    return a < kTableSize ? t.del[a] : kDefaultEdit;
}
uint8_t InsertionIn(const subCostTable& t, uint8_t b) {
    return b < kTableSize ? t.ins[b] : kDefaultEdit;
}

char LetterFor(uint8_t a) {
    return a < kTableSize ? Costs().letterFor[a] : 'A';
}
char DigitFor(uint8_t a) {
    return a < kTableSize ? Costs().digitFor[a] : '0';
}

// "\a", "\d" and "\c" become class codes.
std::string ReplaceEscape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char n = text[i + 1];
            if (n == 'a' || n == 'd' || n == 'c') {
                out.push_back(n == 'a' ? kLetterClass : n == 'd' ? kDigitClass : kAnyClass);
                ++i;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// The first blank-delimited token of each line, escapes replaced; lines without one are skipped.
std::vector<std::string> ReadWords(std::FILE* file) {
    std::vector<std::string> words;
    char line[kLineLength];
    while (std::fgets(line, sizeof line, file)) {
        const char* p = line;
        while (*p == ' ' || *p == '\t') ++p;
        const size_t n = std::strcspn(p, " \t\r\n");
        if (n == 0) continue;
        std::string word = ReplaceEscape(std::string(p, n));
        words.push_back(std::move(word));
    }
    return words;
}

NamedWordList* FindNamedList(const char* name) {
    for (auto& list : Words().named)
        if (list.name == name) return &list;
    return nullptr;
}

NamedWordList& FindOrCreateList(const char* name) {
    if (NamedWordList* list = FindNamedList(name)) return *list;
    Words().named.push_front(NamedWordList{name, {}});
    return Words().named.front();
}

double Similarity(double cost, size_t length) {
    const double s = 100 - std::trunc(cost / static_cast<double>(std::max<size_t>(length, 1)));
    return s < 0 ? 0 : s;
}

template <bool kBelowBound>
double EditDistance(const std::string& w, const std::string& d, std::string* corrected,
                    double bound);

// The distance of a candidate of a search, where only a distance below the bound counts: any
// other comes back as no candidate or as some distance at or above the bound.
double WordDistanceWithPunctuation(const std::string& w, const std::string& d, std::string* out,
                                   double bound) {
    double r = EditDistance<true>(w, d, out, bound);
    if (!w.empty() && IsPunctuation(w.back())) {
        std::string shorter;
        const double s =
            EditDistance<true>(w.substr(0, w.size() - 1), d, &shorter, bound) + kPunctuationCost;
        if (s < r) {
            r = s;
            *out = shorter + w.back();
        }
    }
    return r;
}

bool ExactEntryMatch(const std::string& w, const std::string& entry, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const char e = entry[i];
        const char c = w[i];
        if (c == e || e == kAnyClass || (e == kDigitClass && IsDigit(c)) ||
            (e == kLetterClass && IsLetter(c)))
            continue;
        return false;
    }
    return true;
}

enum class MatchMode { kDistance, kExact };

double MatchListEntry(const std::string& w, const WordListEntry& entry, std::string* out,
                      MatchMode mode, double bound) {
    const std::string& e = entry.text;
    if (mode == MatchMode::kDistance) {
        const int64_t gap = static_cast<int64_t>(w.size()) - static_cast<int64_t>(e.size());
        if (bound < kNoCandidate && std::llabs(gap) > kMaxLengthGap) return kNoCandidate;
        return WordDistanceWithPunctuation(w, e, out, bound);
    }
    if (w.size() == e.size() && ExactEntryMatch(w, e, e.size())) {
        *out = w;
        return 0;
    }
    if (w.size() == e.size() + 1 && IsPunctuation(w.back()) && ExactEntryMatch(w, e, e.size())) {
        *out = w;
        return kPunctuationCost;
    }
    return kNoCandidate;
}

double SearchNamedLists(const std::string& w, const char* name, std::string* out, MatchMode mode) {
    if (name && !FindNamedList(name)) return -1;
    double best = kNoCandidate;
    for (const auto& list : Words().named) {
        if (name && list.name != name) continue;
        for (const auto& entry : list.entries) {
            std::string corrected;
            const double cost = MatchListEntry(w, entry, &corrected, mode, best);
            if (cost < best) {
                best = cost;
                *out = corrected;
            }
            if (best < kExact) return best;
        }
    }
    return best;
}

bool ExactLookup(const std::string& w) {
    if (w.empty() || w.size() > static_cast<size_t>(kMaxSlotWordLength)) return false;
    const auto& slot = Words().slots[w.size()];
    return std::binary_search(slot.begin(), slot.end(), w);
}

// The cost number of a cost-file line, from `at`; false when there is none.
bool LineNumber(const std::string& line, size_t at, int32_t* cost) {
    if (at >= line.size()) return false;
    char* end = nullptr;
    const long value = std::strtol(line.c_str() + at, &end, 10);  // NOLINT: strtol's own type
    if (end == line.c_str() + at) return false;
    const int64_t similarity = std::clamp<int64_t>(value, 0, 100);
    *cost = static_cast<int32_t>(100 - similarity);
    return true;
}

// Blanks written "\ " survive; all other blanks go; escapes become class codes.
std::string NormaliseCostLine(const std::string& raw) {
    constexpr char kKeptBlank = '\x7f';
    std::string kept;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == ' ') {
            kept.push_back(kKeptBlank);
            ++i;
        } else if (raw[i] != ' ' && raw[i] != '\t' && raw[i] != '\r' && raw[i] != '\n') {
            kept.push_back(raw[i]);
        }
    }
    std::string out = ReplaceEscape(kept);
    std::replace(out.begin(), out.end(), kKeptBlank, ' ');
    return out;
}

void ApplyCostLine(subCostTable& t, const std::string& line) {
    if (line.empty()) return;
    const auto in = [](char c) { return static_cast<uint8_t>(c) < kTableSize; };
    int32_t cost = 0;
    if (line[0] == 'S') {
        if (line.size() < 5 || !LineNumber(line, 7, &cost)) return;
        const char x = line[2];
        const char y = line[4];
        if (!in(x) || !in(y)) return;
        if (x == kAnyClass && y == kAnyClass) {
            for (auto& row : t.sub) row.fill(uint8_t(cost));
            for (int32_t a = 0; a < kTableSize; ++a) t.sub[a][a] = 0;
        } else if (x == kAnyClass || y == kAnyClass) {
            const uint8_t z = uint8_t(x == kAnyClass ? y : x);
            for (int32_t k = 0; k < kTableSize; ++k)
                if (k != z) t.sub[z][k] = t.sub[k][z] = uint8_t(cost);
        } else {
            t.sub[uint8_t(x)][uint8_t(y)] = t.sub[uint8_t(y)][uint8_t(x)] = uint8_t(cost);
        }
    } else if (line[0] == 'D' || line[0] == 'I') {
        if (line.size() < 3 || !LineNumber(line, 5, &cost)) return;
        const char x = line[2];
        if (x < 1 || !in(x)) return;
        auto& table = line[0] == 'D' ? t.del : t.ins;
        if (x == kAnyClass)
            table.fill(uint8_t(cost));
        else
            table[uint8_t(x)] = uint8_t(cost);
    }
}

}  // namespace

int32_t SubstitutionCost(uint8_t a, uint8_t b) {
    if (a < kTableSize && b < kTableSize) return Costs().sub[a][b];
    if (a == b || b == uint8_t(kAnyClass)) return 0;
    if (b == uint8_t(kLetterClass)) return SubstitutionCost(a, uint8_t(LetterFor(a)));
    if (b == uint8_t(kDigitClass)) return SubstitutionCost(a, uint8_t(DigitFor(a)));
    return kDefaultSubstitution;
}

int32_t DeletionCost(uint8_t a) {
    return DeletionIn(Costs(), a);
}

int32_t InsertionCost(uint8_t b) {
    return InsertionIn(Costs(), b);
}

int32_t LoadWordList(std::FILE* file, const char* listName) {
    try {
        if (listName) {
            NamedWordList& list = FindOrCreateList(listName);
            if (!file) return 0;
            for (std::string& word : ReadWords(file)) {
                const bool hasClass = std::any_of(word.begin(), word.end(), IsClassCode);
                list.entries.push_back({std::move(word), hasClass});
            }
            return 0;
        }
        if (!file) return 1;
        auto& slots = Words().slots;
        for (std::string& word : ReadWords(file)) {
            const size_t length = word.size();
            if (length > static_cast<size_t>(kMaxSlotWordLength)) continue;  // no slot for it
            slots[length].push_back(std::move(word));
        }
        for (auto& slot : slots) std::sort(slot.begin(), slot.end());
        return 0;
    } catch (const std::bad_alloc&) {
        return 2;
    }
}

bool SaveWordLists(std::FILE* file, const char* listName, int32_t* count) {
    *count = 0;
    if (!file) return true;
    bool ok = true;
    const auto write = [&](const std::string& word) {
        std::string line;
        for (char c : word) {
            if (c == kLetterClass)
                line += "\\a";
            else if (c == kDigitClass)
                line += "\\d";
            else if (c == kAnyClass)
                line += "\\c";
            else
                line.push_back(c);
        }
        line.push_back('\n');
        if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) ok = false;
        ++*count;
    };
    if (!listName) {
        for (const auto& slot : Words().slots)
            for (const auto& word : slot) write(word);
    } else if (const NamedWordList* list = FindNamedList(listName)) {
        for (const auto& entry : list->entries) write(entry.text);
    }
    return ok;
}

int32_t AddWord(char* word, const char* listName) {
    if (!listName) return 0;
    try {
        NamedWordList& list = FindOrCreateList(listName);
        if (!word || !*word) return 1;
        const size_t n = std::strlen(word);
        if (IsPunctuation(word[n - 1])) word[n - 1] = '\0';
        if (!*word) return 1;
        std::string found;
        const double cost = SearchNamedLists(word, listName, &found, MatchMode::kExact);
        if (cost >= 0 && cost < kExact) return 1;
        std::string text = ReplaceEscape(word);
        const bool hasClass = std::any_of(text.begin(), text.end(), IsClassCode);
        list.entries.push_back({std::move(text), hasClass});
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

void FreeWordLists(const char* listName) {
    WordList& state = Words();
    const bool all = listName && std::strcmp(listName, "*") == 0;
    if (!listName || all)
        for (auto& slot : state.slots) std::vector<std::string>().swap(slot);
    if (all) {
        state.named.clear();
    } else if (listName) {
        std::erase_if(state.named, [&](const NamedWordList& l) { return l.name == listName; });
    }
}

void LoadSubstitutionCosts(std::FILE* file) {
    subCostTable& t = Words().costs;
    SetDefaults(t);
    if (file) {
        char line[kLineLength];
        while (std::fgets(line, sizeof line, file)) ApplyCostLine(t, NormaliseCostLine(line));
    }
    DeriveClassEntries(t);
}

namespace {

// The edit costs of one comparison, looked up once for each character of either word.
struct EditCosts {
    const subCostTable& table = Costs();
    std::array<uint8_t, kMaxCompareLength> del{};  // of each recognised character
    std::array<uint8_t, kMaxCompareLength> ins{};  // of each dictionary character
    bool dictionaryInTable = true;                 // every dictionary byte below 128

    EditCosts(const std::string& w, const std::string& d) {
        for (size_t i = 0; i < w.size(); ++i) {
            del[i] = DeletionIn(table, uint8_t(w[i]));
        }
        for (size_t j = 0; j < d.size(); ++j) {
            ins[j] = InsertionIn(table, uint8_t(d[j]));
            dictionaryInTable = dictionaryInTable && uint8_t(d[j]) < kTableSize;
        }
    }
    // The substitution costs of a recognised character against each dictionary byte, or none
    // when they must be asked one by one.
    const uint8_t* SubstitutionRow(uint8_t a) const {
        return a < kTableSize && dictionaryInTable ? table.sub[a].data() : nullptr;
    }
};

enum Step : uint8_t { kDiagonal, kUp, kLeft };

// The weighted edit distance. With `kBelowBound` it answers only whether the distance lies
// below the bound, and what it is then: any distance at or above the bound comes back as no
// candidate, which is all a search that keeps the candidates below its best needs. Such a search
// is spared the cells that cannot lie below the bound: all costs are whole numbers of at least
// 0, so a cell i rows below the diagonal costs at least i of the least deletion cost of the word
// (j columns right of it, j of the least insertion cost), and a cell that is not below the bound
// is neither on the path of a distance below it nor a cell that decides whether a row ends the
// comparison. Such a cell is taken as infinitely costly, which changes no choice between two
// cells of which one lies below the bound (ties are decided only among equal costs).
template <bool kBelowBound>
double EditDistance(const std::string& w, const std::string& d, std::string* corrected,
                    double bound) {
    const size_t n = w.size();
    const size_t m = d.size();
    if (n > static_cast<size_t>(kMaxCompareLength) || m > static_cast<size_t>(kMaxCompareLength))
        return kNoCandidate;
    const EditCosts costs(w, d);
    const bool bounded = bound < kNoCandidate;
    double leastDel = 0, leastIns = 0;
    if (kBelowBound && bounded) {
        leastDel = n ? *std::min_element(costs.del.begin(), costs.del.begin() + n) : 0;
        leastIns = m ? *std::min_element(costs.ins.begin(), costs.ins.begin() + m) : 0;
    }
    const auto outside = [&](size_t i, size_t j) {
        if (!kBelowBound || !bounded) return false;
        return (i > j ? double(i - j) * leastDel : double(j - i) * leastIns) >= bound;
    };
    if (outside(n, m)) return kNoCandidate;
    constexpr float kOutside = std::numeric_limits<float>::infinity();
    std::array<float, kMaxCompareLength + 1> rows[2];
    std::array<std::array<uint8_t, kMaxCompareLength + 1>, kMaxCompareLength + 1> steps;
    float* above = rows[0].data();
    float* row = rows[1].data();
    above[0] = 0.0f;
    for (size_t j = 1; j <= m; ++j) {
        above[j] = static_cast<float>(double(above[j - 1]) + costs.ins[j - 1]);
        steps[0][j] = kLeft;
    }
    for (size_t i = 1; i <= n; ++i) {
        const uint8_t a = static_cast<uint8_t>(w[i - 1]);
        const uint8_t* sub = costs.SubstitutionRow(a);
        const uint8_t del = costs.del[i - 1];
        row[0] = static_cast<float>(double(above[0]) + del);
        steps[i][0] = kUp;
        bool anyBelow = false;
        for (size_t j = 1; j <= m; ++j) {
            if (outside(i, j)) {
                row[j] = kOutside;
                continue;
            }
            const uint8_t b = static_cast<uint8_t>(d[j - 1]);
            const double diagonal = double(above[j - 1]) + (sub ? sub[b] : SubstitutionCost(a, b));
            const double up = double(above[j]) + del;
            const double left = double(row[j - 1]) + costs.ins[j - 1];
            float cost;
            Step step;
            if (left > up) {
                step = up > diagonal ? kDiagonal : kUp;
                cost = float(up > diagonal ? diagonal : up);
            } else {
                step = left > diagonal ? kDiagonal : kLeft;
                cost = float(left > diagonal ? diagonal : left);
            }
            row[j] = cost;
            steps[i][j] = step;
            if (cost < bound) anyBelow = true;
        }
        if (!anyBelow && bounded) return kNoCandidate;
        std::swap(above, row);
    }
    const double distance = above[m];
    if (kBelowBound && distance >= bound) return kNoCandidate;
    // Each dictionary position is written by the one step that reaches its column.
    std::string s(m, '\0');
    for (size_t i = n, j = m; i > 0 || j > 0;) {
        const Step step = static_cast<Step>(steps[i][j]);
        if (step == kDiagonal) {
            const char r = w[i - 1];
            const char e = d[j - 1];
            if (r == e || e == kAnyClass)
                s[j - 1] = r;
            else if (e == kLetterClass)
                s[j - 1] = IsLetter(r) ? r : LetterFor(uint8_t(r));
            else if (e == kDigitClass)
                s[j - 1] = IsDigit(r) ? r : DigitFor(uint8_t(r));
            else
                s[j - 1] = e;
        } else if (step == kLeft) {
            s[j - 1] = IsClassCode(d[j - 1]) ? '?' : d[j - 1];
        }
        i -= step != kLeft;
        j -= step != kUp;
    }
    if (corrected) *corrected = std::move(s);
    return distance;
}

}  // namespace

double WordDistance(const std::string& w, const std::string& d, std::string* corrected,
                    double bound) {
    return EditDistance<false>(w, d, corrected, bound);
}

int32_t CorrectWord(const std::string& w, std::string* out) {
    *out = w;
    if (ExactLookup(w)) return 100;
    const int64_t n = static_cast<int64_t>(w.size());
    double best = kNoCandidate;
    const auto& slots = Words().slots;
    for (int64_t delta : {0, 1, 2, 3, -3, -2, -1}) {
        const int64_t length = n + delta;
        if (length < 0 || length >= kSlotCount) continue;
        for (const auto& record : slots[length]) {
            std::string corrected;
            const double cost = WordDistanceWithPunctuation(w, record, &corrected, best);
            if (cost < best) {
                best = cost;
                *out = corrected;
            }
            if (best < kExact) return static_cast<int32_t>(Similarity(best, w.size()));
        }
    }
    const std::string kept = *out;
    std::string named;
    const double exact = SearchNamedLists(w, nullptr, &named, MatchMode::kExact);
    if (exact < kExact) {
        *out = named;
        return static_cast<int32_t>(Similarity(exact, w.size()));
    }
    const double distance = SearchNamedLists(w, nullptr, &named, MatchMode::kDistance);
    if (distance < best) {
        *out = named;
        return static_cast<int32_t>(Similarity(distance, w.size()));
    }
    *out = kept;
    return static_cast<int32_t>(Similarity(best, w.size()));
}

int32_t SlotWordCount() {
    size_t count = 0;
    for (const auto& slot : Words().slots) count += slot.size();
    return static_cast<int32_t>(count);
}

bool NamedListExists(const char* listName) {
    return FindNamedList(listName) != nullptr;
}

}  // namespace zun::recognition
