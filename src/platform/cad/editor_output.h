// The command line's output and the host's file lookup: acutPrintf and acedPrompt print on the
// command line; acedFindFile looks for a file as given, beside the
// current drawing and in the support folders (ignoring the case of names); acedHelp shows a help
// file's topic. Formats are wide printf formats in which %s and %c take wide text and %hs and %hc
// narrow text; %n is never carried out.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cad/database.h"

int acutPrintf(const ACHAR* format, ...);
int acedPrompt(const ACHAR* text);
// RTNORM with the full path in `result` (at most `length` characters with the terminator), or
// RTERROR when the file is not found or the path does not fit.
int acedFindFile(const ACHAR* name, ACHAR* result, size_t length);
// Prints a topic of a help file (found with acedFindFile), or its contents page when no topic is
// given; RTERROR when there is no such file or topic. The format is that of help_file.h.
int acedHelp(const ACHAR* file, const ACHAR* topic, int command);
// Whether the user asked to break off (Ctrl-C at the terminal) since the last call.
int acedUsrBrk();

namespace zun::cad {

// The folders that acedFindFile searches after the drawing's folder, in order.
void SetSupportFolders(std::vector<std::filesystem::path> folders);
const std::vector<std::filesystem::path>& SupportFolders();
// Records a user break (the terminal's Ctrl-C while a command runs).
void RequestUserBreak();
// A wide printf format with its arguments, as acutPrintf prints it.
std::wstring FormatWide(const ACHAR* format, va_list arguments);

}  // namespace zun::cad
