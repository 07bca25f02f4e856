// The file names a colour image's commands work with: the active file name split into its folder
// (with the trailing separator) and its bare name, the source name as the drawing stores it, and
// the base name and extension that the separation's output files are made from.
#pragma once

#include <string>

struct ColorImageNames {
    std::wstring fileName;    // the active file name without its folder
    std::wstring sourceName;  // the definition's source file name as stored
    std::wstring folder;      // the active file name's folder, with its trailing separator
    std::wstring baseName;
    std::wstring extension;
};

// Splits at the last backslash, or without one at the last slash. A name without separator keeps
// `folder` as it was and becomes `fileName` whole.
void SplitActiveFileName(const std::wstring& active, ColorImageNames& names);
