// Word dictionaries of the recognition and the correction of recognised words.
//
// Main dictionaries go into length slots, each a sorted list of the words of one length, so that
// a word already in a dictionary is found by a halving search. Named lists (the training word
// list) keep their file order. A recognised word is corrected to the dictionary word of the
// least weighted edit distance: substituting, deleting or inserting a character costs what the
// substitution-cost table says, so that look-alikes such as 0 and O cost little. In dictionary
// words the byte values 1, 4 and 3 stand for any letter, any digit and any character; in files
// they are written \a, \d and \c.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace zun::recognition {

inline constexpr char kLetterClass = 1;
inline constexpr char kAnyClass = 3;
inline constexpr char kDigitClass = 4;
// Words of the length slots have 1 to this many characters.
inline constexpr int32_t kMaxSlotWordLength = 79;
// The longest word the distance compares.
inline constexpr int32_t kMaxCompareLength = 80;
// A cost that stands for "no candidate".
inline constexpr double kNoCandidate = 32767;

// 0 loaded, 1 no file for the length slots, 2 out of memory.
int32_t LoadWordList(std::FILE* file, const char* listName);
// Writes the length slots (no name) or the named list, one word a line; the count of words
// written. True when every write succeeded (also when nothing was written).
bool SaveWordLists(std::FILE* file, const char* listName, int32_t* count);
// 1 added, already present or nothing to add; 0 no list name or out of memory. A trailing ".",
// "," or "-" is cut from the caller's word.
int32_t AddWord(char* word, const char* listName);
// Null: the length slots; "*": everything; another name: that named list only.
void FreeWordLists(const char* listName);
void LoadSubstitutionCosts(std::FILE* file);

// The similarity 0 to 100 of the best candidate; `corrected` receives its text.
int32_t CorrectWord(const std::string& word, std::string* corrected);
double WordDistance(const std::string& word, const std::string& dictionary, std::string* corrected,
                    double bound);

// The edit costs (for tests and the tools).
int32_t SubstitutionCost(uint8_t recognised, uint8_t dictionary);
int32_t DeletionCost(uint8_t recognised);
int32_t InsertionCost(uint8_t dictionary);

// The number of words in the length slots, and whether a named list exists.
int32_t SlotWordCount();
bool NamedListExists(const char* listName);

}  // namespace zun::recognition
