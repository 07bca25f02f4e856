// Paths, support files, free file names, the per-user folder, the debug log and the shell, as
// the whole host side uses them. Paths are wide text; both "\" and "/" are read as separators,
// and the module writes "/".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct RastSettings;

// The host's file search: RTNORM with the full path in `result` (`capacity` characters with the
// terminator), or the host's error code.
int32_t FindFileOnSearchPath(const wchar_t* name, wchar_t* result, std::size_t capacity);
// The same for a narrow name into a narrow buffer of 1024 bytes. RTERROR when a name or path
// cannot be converted (the path's failure is reported); the buffer is untouched on failure.
int32_t zun_FindFile(const char* name, char* result);
inline constexpr std::size_t kFindFileBuffer = 1024;

void ToBackslashes(std::wstring& path);
// Folder (up to and with the last separator, each written "\"), name, and extension (from the
// last dot of the name, at most 10 characters). The drive is always empty.
void SplitPath(std::wstring_view path, std::wstring& drive, std::wstring& folder,
               std::wstring& name, std::wstring& extension);
std::wstring JoinPath(std::wstring_view drive, std::wstring_view folder, std::wstring_view name,
                      std::wstring_view extension);
// Cuts after the last "\" (else the last "/"); unchanged when there is neither.
void TruncateToFolder(std::wstring& path);
// 1 when every part asked for is non-empty in both paths and equal ignoring case.
int32_t PathPartsEqual(const wchar_t* path1, const wchar_t* path2, int32_t folder, int32_t name,
                       int32_t extension);
// 1 for an empty text, a bare drive or root, or an existing file or folder.
int32_t FolderExists(std::wstring_view drive, std::wstring_view folder);
int32_t FileExists(const wchar_t* path);
int32_t IsFileWritable(const wchar_t* path);
int32_t IsFileReadable(const wchar_t* path);
int32_t RemoveFileIfExists(const wchar_t* path);

// A new temporary image file in the process's private folder, "<prefix>i<counter>.<extension>",
// created exclusively (so the name is the caller's); 1 with its path, 0 when the counter has run
// out or no file can be made.
int32_t MakeTempImagePath(std::wstring& path, std::wstring_view extension,
                          std::wstring_view fallbackPrefix);
// The first name prefix + "zun" + n + ".tif" (n = 1 to 9998) that does not exist; 0 when all do.
int32_t MakeTempImageName(std::wstring& prefix);
// When the file exists, numbers its name ("plan.tif" -> "plan1.tif", "plan2.tif" ...) until a name
// is free. 1 with a free name (or the unchanged one), 0 when every number is taken; the path is
// then unchanged.
int32_t MakeUniqueFileName(std::wstring& path, std::wstring_view extension);
inline constexpr int32_t kLastNameNumber = 9998;

// Gives a file that the job names itself (a TIFF copy, a page taken from a PDF) its name: the file
// at `written` is linked to the first of `wanted`, "<stem>_2<ext>", "<stem>_3<ext>"... that is
// free, or that holds the same bytes already (the same job run again, or beside itself), and is
// then removed. A name is taken atomically, so jobs side by side never write into one file. The
// name taken, or empty when none could be (`written` is removed then too).
std::wstring PlaceOwnFile(const std::wstring& written, const std::wstring& wanted);
// One step of that: 1 when `written` now also stands at `candidate` (linked to a free name, or
// the file there holds the same bytes), 0 when the name is another file's, -1 when no file can
// be made there. `written` is left as it is.
int32_t TakeOwnFileName(const std::wstring& written, const std::wstring& candidate);
// A file name in the folder of `beside` for writing a file that PlaceOwnFile then names; created
// exclusively, with the mode of any new file. Empty when the folder cannot take a file. The name
// carries the process's id: the scratch files that ended processes left beside `beside` (a kill)
// are removed first.
std::wstring MakeScratchFileBeside(const std::wstring& beside);

// The user's documents folder, made when missing; 1 on success.
int32_t GetDocumentsFolder(std::wstring& path);
// Makes the folder and its missing parents; 1 when made or already there.
int32_t CreateFolderTree(std::wstring_view path);
// documents/ZUN/QOVA<main prompt 568>/<main prompt 1200>, made; 1 on success.
int32_t BuildPerUserFolderPath(std::wstring& path);
// Starts a program with no arguments; 1 on success.
int32_t RunProgram(const wchar_t* fileName);
// Opens a document with its default program; 1 on success.
int32_t OpenWithShell(const wchar_t* fileName);
// Appends "first : second\n" to the debug log; nothing when it cannot be opened.
void WriteDebugLog(const wchar_t* first, const wchar_t* second);
void WriteDebugLogNarrow(const char* first, const char* second);

// Numbers of the configuration reader.
// Text-to-double; negative or infinite gives 0; divided by 25.4 under millimetre units.
double ParseLength(std::wstring_view text, const RastSettings& settings);
// Two numbers around the first separator, both above 0 and finite; 1 and both stored, else 0.
int32_t ParseTwoNumbers(double& first, double& second, std::wstring_view text,
                        std::wstring_view separators);
// Reads one decimal integer (or floating number) at the start of the text; the number of values
// read, 1 or 0. The value is written only when one was read.
int32_t ScanText(std::wstring_view text, int32_t& value);
int32_t ScanText(std::wstring_view text, double& value);
