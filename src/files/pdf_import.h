// GPDFATTACH: the raster images of a PDF file written to image files in the output folder and
// attached to the drawing one by one.
#pragma once

#include <cstdint>
#include <string>

// Appends a separator to a folder that does not end in one: "\" when the folder's last
// separator is a backslash, else "/". An empty text is left as it is.
void AppendPathSeparator(std::wstring& folder);
void ImportPdfDialog();
// Writes the images of `file` to "<base>_<n>.<ext>", n counting from 1 and passing over the
// numbers of files that exist, and attaches them. 0 when images were attached, 2 when none
// could be; `message` holds the last error text.
int32_t ImportPdfImages(const std::wstring& file, const std::wstring& base, std::wstring& message);

// The body of GPDFATTACH.
int32_t CmdPdfAttach();
