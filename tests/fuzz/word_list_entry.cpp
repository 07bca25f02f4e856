// A word list through the dictionary reader, into the length slots and into a named list; the
// same bytes as a substitution cost table; then a recognised word corrected against them and
// the lists written out. Every list is freed at the end, so runs do not pile up words.
#include <cstdio>
#include <string>

#include "fuzz_entries.h"
#include "fuzz_input.h"
#include "toolkit/recognition/word_lists.h"

namespace zun::fuzz {
namespace {

constexpr const char* kNamedList = "fuzz";
constexpr const char* kRecognisedWord = "C0RRECT1ON";

struct ListsFreed {
    ~ListsFreed() { recognition::FreeWordLists("*"); }
};

}  // namespace

bool ReadWordList(Input input) {
    InputFile file(input, L".txt");
    InputStream stream(file);
    if (!stream.get()) return false;
    ListsFreed freed;
    const std::int32_t slots = recognition::LoadWordList(stream.get(), nullptr);
    std::rewind(stream.get());
    const std::int32_t named = recognition::LoadWordList(stream.get(), kNamedList);
    std::rewind(stream.get());
    recognition::LoadSubstitutionCosts(stream.get());
    std::string corrected;
    recognition::CorrectWord(kRecognisedWord, &corrected);
    if (std::FILE* sink = std::fopen("/dev/null", "w")) {
        std::int32_t count = 0;
        recognition::SaveWordLists(sink, nullptr, &count);
        recognition::SaveWordLists(sink, kNamedList, &count);
        std::fclose(sink);
    }
    return slots == 0 && named == 0;
}

}  // namespace zun::fuzz
