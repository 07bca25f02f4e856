// The readers of outside input, each behind one function that hands it a whole input the way the
// program does (as a file, where the reader takes a file name) and then uses what was read. The
// fuzz targets call these with the fuzzer's inputs; the replay test calls them with the kept
// inputs. Each answers whether the reader accepted the input; a rejected input must fail cleanly.
#pragma once

#include <cstdint>
#include <span>

namespace zun::fuzz {

using Input = std::span<const std::uint8_t>;

// A drawing read by the host's DXF reader, then written back.
bool ReadDrawing(Input input);
// A font read by the SHX reader, a few of its shapes drawn, and a line of text drawn in it (as
// the main font and as a bigfont).
bool ReadFont(Input input);
// A PDF document opened, its first pages processed and their first images written out.
bool ReadPdf(Input input);
// A classifier file opened (read whole) and closed again.
bool ReadClassifier(Input input);
// A word list read into the length slots and into a named list, the same bytes read as a
// substitution cost table, and a word corrected against what was read.
bool ReadWordList(Input input);
// A prompt file read into a table, and a few entries looked up.
bool ReadPromptFile(Input input);
// The configuration file read into a settings record.
bool ReadConfigurationFile(Input input);
// A dialog definition file parsed, and each of its definitions expanded.
bool ReadDialogFile(Input input);

}  // namespace zun::fuzz
