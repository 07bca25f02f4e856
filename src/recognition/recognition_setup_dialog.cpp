// The recognition set-up dialog; see recognition_setup_dialog.h. The dialog edits a working copy
// of the record, so that cancelling touches nothing; accepting writes the copy back.
#include "recognition/recognition_setup_dialog.h"

#include <cwchar>
#include <cwctype>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/console.h"

namespace zun::ui {

static_assert(sizeof(RecognitionSetupRecord) == 512);
static_assert(offsetof(RecognitionSetupRecord, maxSpaces) == 24);
static_assert(offsetof(RecognitionSetupRecord, fileCount) == 48);
static_assert(offsetof(RecognitionSetupRecord, fileNames) == 64);
static_assert(offsetof(RecognitionSetupRecord, wordLists) == 88);
static_assert(offsetof(RecognitionSetupRecord, orientations) == 112);
static_assert(offsetof(RecognitionSetupRecord, firstOrientation) == 472);
static_assert(offsetof(RecognitionSetupRecord, names) == 480);
static_assert(offsetof(RecognitionSetupRecord, sizes) == 496);
static_assert(offsetof(RecognitionSetupRecord, keepRaster) == 508);

namespace {

constexpr int32_t kTitleKey = 102;
constexpr double kLargestSpaceSize = 10;
constexpr double kLargestAlignment = 2;
constexpr int32_t kLargestPercent = 100;

struct Working {
    RecognitionSetupRecord scalars;  // its arrays are not used
    std::vector<std::wstring> files;
    std::vector<std::wstring> wordLists;
    std::wstring costFile;
    std::vector<int32_t> orientations;  // ascending
    std::vector<std::wstring> names;
    std::vector<double> sizes;
};

std::vector<std::wstring> TextsOf(wchar_t* const* texts, int32_t count) {
    std::vector<std::wstring> out;
    for (int32_t i = 0; texts && i < count; ++i) out.emplace_back(texts[i] ? texts[i] : L"");
    return out;
}

Working WorkingCopy(const RecognitionSetupRecord& record) {
    Working w;
    w.scalars = record;
    w.files = TextsOf(record.fileNames, record.fileCount);
    w.wordLists = TextsOf(record.wordLists, record.wordListCount);
    w.costFile = record.costFileName ? record.costFileName : L"";
    for (int32_t d = 0; d < kOrientationFlags; ++d)
        if (record.orientations[d]) w.orientations.push_back(d);
    w.names = TextsOf(record.names, record.nameCount);
    for (int32_t i = 0; record.sizes && i < record.sizeCount; ++i)
        w.sizes.push_back(record.sizes[i]);
    return w;
}

std::wstring Trim(std::wstring_view text) {
    size_t first = 0, last = text.size();
    while (first < last && std::iswspace(text[first])) ++first;
    while (last > first && std::iswspace(text[last - 1])) --last;
    return std::wstring(text.substr(first, last - first));
}

std::wstring Listing(const std::wstring& title, const Working& w) {
    const RecognitionSetupRecord& s = w.scalars;
    std::wostringstream out;
    out << L"[" << title << L"]\n";
    out << L"  minsize = " << s.minCharSize << L"  maxsize = " << s.maxCharSize << L"  spacesize = "
        << s.spaceSize << L"  maxspaces = " << s.maxSpaces << L"  alignment = " << s.charAlignment
        << L"\n";
    out << L"  threshold = " << s.threshold << L"  touching = " << s.touching << L"  highsim = "
        << s.highSimilarity << L"  lowsim = " << s.lowSimilarity << L"  wordcheckoff = "
        << s.wordCheckOff << L"  keepraster = " << s.keepRaster << L"\n";
    out << L"  sizes =";
    for (double h : w.sizes) out << L" " << h;
    out << L"\n  orientations =";
    for (int32_t d : w.orientations) out << L" " << d;
    out << L"\n  names =";
    for (const std::wstring& n : w.names) out << L" " << n;
    out << L"\n  classifiers (train = " << s.trainIndex << L", savetrained = " << s.saveTrained
        << L"):\n";
    for (size_t i = 0; i < w.files.size(); ++i) out << L"    " << i << L": " << w.files[i] << L"\n";
    out << L"  word lists (wordtrain = " << s.wordTrainIndex << L", savewords = " << s.saveWords
        << L"), costfile = " << w.costFile << L":\n";
    for (size_t i = 0; i < w.wordLists.size(); ++i)
        out << L"    " << i << L": " << w.wordLists[i] << L"\n";
    out << L"KEY = VALUE | addfile NAME | removefile N | addword NAME | removeword N | accept | "
           L"cancel\n";
    return out.str();
}

bool ParseDouble(const std::wstring& text, double* value) {
    wchar_t* end = nullptr;
    const double v = std::wcstod(text.c_str(), &end);
    if (text.empty() || *end != 0) return false;
    *value = v;
    return true;
}

bool ParseInt(const std::wstring& text, int32_t* value) {
    wchar_t* end = nullptr;
    const long long v = std::wcstoll(text.c_str(), &end, 10);
    if (text.empty() || *end != 0 || v < -1000000 || v > 1000000) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

std::vector<std::wstring> Words(const std::wstring& text) {
    std::wistringstream in(text);
    std::vector<std::wstring> out;
    std::wstring word;
    while (in >> word) out.push_back(word);
    return out;
}

// A list index that the answer names, or -1 (and the index is checked against the list).
bool RemoveAt(std::vector<std::wstring>& list, const std::wstring& text, int32_t* trainIndex) {
    int32_t index = 0;
    if (!ParseInt(text, &index) || index < 0 || index >= static_cast<int32_t>(list.size()))
        return false;
    list.erase(list.begin() + index);
    if (*trainIndex == index)
        *trainIndex = -1;
    else if (*trainIndex > index)
        --*trainIndex;
    return true;
}

// Applies one KEY = VALUE answer; an empty text on success, else why it was refused.
std::wstring SetValue(Working& w, const std::wstring& key, const std::wstring& value) {
    RecognitionSetupRecord& s = w.scalars;
    using RealSetter = std::function<bool(double)>;
    const std::map<std::wstring, RealSetter> reals = {
        {L"minsize", [&](double v) { return v > 0 && (s.minCharSize = v, true); }},
        {L"maxsize", [&](double v) { return v > 0 && (s.maxCharSize = v, true); }},
        {L"spacesize",
         [&](double v) { return v > 0 && v <= kLargestSpaceSize && (s.spaceSize = v, true); }},
        {L"alignment",
         [&](double v) { return v >= 0 && v <= kLargestAlignment && (s.charAlignment = v, true); }},
    };
    struct IntField {
        int32_t* field;
        int32_t low, high;
    };
    const std::map<std::wstring, IntField> ints = {
        {L"maxspaces", {&s.maxSpaces, 0, kLargestPercent}},
        {L"threshold", {&s.threshold, 0, kLargestPercent}},
        {L"highsim", {&s.highSimilarity, 0, kLargestPercent}},
        {L"lowsim", {&s.lowSimilarity, 0, kLargestPercent}},
        {L"touching", {&s.touching, 0, 1}},
        {L"wordcheckoff", {&s.wordCheckOff, 0, 1}},
        {L"keepraster", {&s.keepRaster, 0, 1}},
        {L"savetrained", {&s.saveTrained, 0, 1}},
        {L"savewords", {&s.saveWords, 0, 1}},
        {L"train", {&s.trainIndex, -1, static_cast<int32_t>(w.files.size()) - 1}},
        {L"wordtrain", {&s.wordTrainIndex, -1, static_cast<int32_t>(w.wordLists.size()) - 1}},
    };
    if (auto r = reals.find(key); r != reals.end()) {
        double v = 0;
        return ParseDouble(value, &v) && r->second(v) ? L"" : L"a number out of range";
    }
    if (auto i = ints.find(key); i != ints.end()) {
        int32_t v = 0;
        if (!ParseInt(value, &v) || v < i->second.low || v > i->second.high)
            return L"a whole number out of range";
        *i->second.field = v;
        return L"";
    }
    if (key == L"costfile") {
        w.costFile = value;
        return L"";
    }
    if (key == L"sizes") {
        std::vector<double> sizes;
        for (const std::wstring& word : Words(value)) {
            double v = 0;
            if (!ParseDouble(word, &v) || v <= 0) return L"text sizes are positive numbers";
            sizes.push_back(v);
        }
        w.sizes = sizes;
        return L"";
    }
    if (key == L"orientations") {
        uint8_t flags[kOrientationFlags] = {};
        for (const std::wstring& word : Words(value)) {
            int32_t v = 0;
            if (!ParseInt(word, &v) || v < 0 || v >= kOrientationFlags)
                return L"orientations are whole degrees 0 to 359";
            flags[v] = 1;
        }
        w.orientations.clear();
        for (int32_t d = 0; d < kOrientationFlags; ++d)
            if (flags[d]) w.orientations.push_back(d);
        return L"";
    }
    if (key == L"names") {
        std::vector<std::wstring> names;
        for (const std::wstring& word : Words(value)) {
            const std::wstring name = word.substr(0, kAmbiguousNameLength);
            bool seen = false;
            for (const std::wstring& n : names) seen = seen || n == name;
            if (!seen && static_cast<int32_t>(names.size()) < kAmbiguousNameCount)
                names.push_back(name);
        }
        w.names = names;
        return L"";
    }
    return L"no such setting";
}

// Applies one answer; an empty text on success, else why it was refused.
std::wstring Apply(Working& w, const std::wstring& line) {
    const size_t equals = line.find(L'=');
    if (equals != std::wstring::npos) {
        std::wstring key = Trim(line.substr(0, equals));
        for (wchar_t& c : key) c = static_cast<wchar_t>(std::towlower(c));
        return SetValue(w, key, Trim(line.substr(equals + 1)));
    }
    const size_t blank = line.find_first_of(L" \t");
    const std::wstring word = line.substr(0, blank);
    const std::wstring rest = blank == std::wstring::npos ? L"" : Trim(line.substr(blank));
    if (word == L"addfile" || word == L"addword") {
        if (rest.empty()) return L"a file name is needed";
        std::vector<std::wstring>& list = word == L"addfile" ? w.files : w.wordLists;
        for (const std::wstring& name : list)
            if (name == rest) return L"that file is listed already";
        list.push_back(rest);
        return L"";
    }
    if (word == L"removefile")
        return RemoveAt(w.files, rest, &w.scalars.trainIndex) ? L"" : L"no such classifier";
    if (word == L"removeword")
        return RemoveAt(w.wordLists, rest, &w.scalars.wordTrainIndex) ? L"" : L"no such list";
    return L"not an answer of the set-up dialog";
}

wchar_t* CopyText(const std::wstring& text, RecognitionAllocFn allocate, size_t room) {
    auto* copy = static_cast<wchar_t*>(allocate(std::max(room, text.size() + 1), sizeof(wchar_t)));
    if (copy) std::wmemcpy(copy, text.c_str(), text.size());
    return copy;
}

wchar_t** CopyTexts(const std::vector<std::wstring>& texts, RecognitionAllocFn allocate,
                    size_t room = 0) {
    if (texts.empty()) return nullptr;
    auto** array = static_cast<wchar_t**>(allocate(texts.size(), sizeof(wchar_t*)));
    for (size_t i = 0; array && i < texts.size(); ++i)
        array[i] = CopyText(texts[i], allocate, room);
    return array;
}

void FreeTexts(wchar_t** texts, int32_t count, RecognitionFreeFn release) {
    for (int32_t i = 0; texts && i < count; ++i) release(texts[i]);
    release(texts);
}

// Writes the working copy into the record, replacing its arrays.
void WriteBack(const Working& w, RecognitionSetupRecord* record, RecognitionAllocFn allocate,
               RecognitionFreeFn release) {
    FreeTexts(record->fileNames, record->fileCount, release);
    FreeTexts(record->wordLists, record->wordListCount, release);
    FreeTexts(record->names, record->nameCount, release);
    release(record->costFileName);
    release(record->sizes);
    *record = w.scalars;
    record->fileCount = static_cast<int32_t>(w.files.size());
    record->fileNames = CopyTexts(w.files, allocate);
    record->wordListCount = static_cast<int32_t>(w.wordLists.size());
    record->wordLists = CopyTexts(w.wordLists, allocate);
    record->costFileName = w.costFile.empty() ? nullptr : CopyText(w.costFile, allocate, 0);
    record->nameCount = static_cast<int32_t>(w.names.size());
    record->names = CopyTexts(w.names, allocate, kAmbiguousNameBlock);
    record->sizeCount = static_cast<int32_t>(w.sizes.size());
    record->sizes = nullptr;
    if (!w.sizes.empty()) {
        record->sizes = static_cast<double*>(allocate(w.sizes.size(), sizeof(double)));
        for (size_t i = 0; record->sizes && i < w.sizes.size(); ++i) record->sizes[i] = w.sizes[i];
    }
    for (uint8_t& flag : record->orientations) flag = 0;
    for (int32_t d : w.orientations) record->orientations[d] = 1;
    record->firstOrientation = w.orientations.empty() ? 0 : w.orientations.front();
}

}  // namespace

int32_t RunRecognitionSetupDialog(RecognitionSetupRecord* record, RecognitionTextFn text,
                                  RecognitionAllocFn allocate, RecognitionFreeFn release) {
    if (!record || !allocate || !release) return 0;
    const wchar_t* titleText = text ? text(kTitleKey) : nullptr;
    const std::wstring title = titleText && *titleText ? titleText : L"Text recognition set-up";
    Working w = WorkingCopy(*record);
    DialogConsole& console = Console();
    console.Show(Listing(title, w));
    while (auto answer = console.ReadAnswer(title)) {
        const std::wstring line = Trim(*answer);
        if (line.empty() || line == L"list") {
            console.Show(Listing(title, w));
        } else if (line == L"accept" || line == L"ok") {
            WriteBack(w, record, allocate, release);
            return 1;
        } else if (line == L"cancel") {
            return 0;
        } else if (const std::wstring why = Apply(w, line); !why.empty()) {
            console.Refuse(line, why);
        } else {
            console.Show(Listing(title, w));
        }
    }
    return 0;
}

}  // namespace zun::ui
