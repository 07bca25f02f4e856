// The toolkit's raster I/O: pictures read from and written to raster files, row by row.
//
// A caller opens the file itself (mode "rb" to read, "wb+" to write), wraps it in a RioStream,
// the buffered byte stream of this layer, and hands the stream to ImportTPicture or
// ExportTPicture. Underneath, a RioHandle holds one raster being read or written: its format
// number, size, resolution, header fields, the first error and a warning status. What a format
// does is one row of RioDriverTable, indexed by the raster format number; each row has the eleven
// slots every driver has. Readers give each row as an Sline and writers take one; the handle's
// line buffer keeps a (0, 0) pair in front of the first run.
//
// Statuses of this layer are negative numbers (0 is success); rioStatusText names them, and the
// picture calls turn them into toolkit errors: 1 memory, 10 unsupported, 11 bad format, 13
// illegal data, 17 I/O, 20 cancelled.
#pragma once

#include <cstdint>
#include <cstdio>

#include "toolkit/kestrix/picture/sline.h"
#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::rio {

using zun::kestrix::TPicture;

// ---- Raster format numbers ----

namespace format {
constexpr std::int32_t kDetect = 0;
constexpr std::int32_t kCalsG4 = 6;         // "CALS CCITT G4 (CG4) L"
constexpr std::int32_t kRunLength = 7;      // "Image Systems Runlength (RLC) L" (no driver)
constexpr std::int32_t kTiffG4 = 10;        // TIFF, CCITT G4, one strip
constexpr std::int32_t kTiffG4Strips = 15;  // TIFF, CCITT G4, ZUN_STRIPS rows a strip
constexpr std::int32_t kPcx = 20;           // PCX, one bit a pixel
constexpr std::int32_t kTiffNone = 22;      // TIFF, uncompressed
constexpr std::int32_t kTiffG3 = 23;        // TIFF, CCITT G3
constexpr std::int32_t kTiffTiled = 27;     // TIFF, CCITT G4 in tiles
constexpr std::int32_t kLast = 35;
constexpr std::int32_t kTableRows = 36;  // rows 0 to 35; row 0 empty, row 2 unsupported
}  // namespace format

// A raster read must have sides below this, as every toolkit picture must.
inline constexpr std::uint32_t kMaxPictureSide = 131056;

// Rows per strip of format 15 when ZUN_STRIPS is unset or not a positive number.
inline constexpr std::int32_t kDefaultStripRows = 64;
// Side of the tiles of format 27.
inline constexpr std::uint32_t kTileSide = 512;

// ---- Statuses ----

namespace status {
constexpr std::int32_t kOk = 0;
constexpr std::int32_t kNoMemory = -1;
constexpr std::int32_t kUnsupported = -2;  // no driver for the format number
constexpr std::int32_t kBadFormat = -3;    // not a file of the format, or an unknown format
constexpr std::int32_t kIllegalData = -4;  // the data of a row is damaged
constexpr std::int32_t kIo = -5;           // the stream could not be read or written
constexpr std::int32_t kCancelled = -6;
constexpr std::int32_t kBadArgument = -7;  // a null stream, a bad mode or size
constexpr std::int32_t kTooLarge = -8;     // a header that claims an absurd size
constexpr std::int32_t kFirst = kTooLarge;
}  // namespace status

// The text of a status ("unknown status" for anything else).
const char* rioStatusText(std::int32_t status);
// The toolkit error a status stands for (0 for success).
std::int32_t rioToolError(std::int32_t status);

// ---- The buffered stream ----

inline constexpr std::size_t kStreamBufferBytes = 16 * 1024;

struct RioStream {
    std::FILE* file;       // the caller's open file; the stream never closes it
    bool writing;          // opened with mode "w"
    bool failed;           // a read or write of the file failed
    std::uint8_t* buffer;  // kStreamBufferBytes bytes
    std::size_t used;      // bytes in the buffer (writing: pending; reading: valid)
    std::size_t next;      // reading: next unread byte of the buffer
};

// A stream over an open file, mode "r" or "w"; null for a null file, another mode or no memory.
RioStream* rioOpenStream(std::FILE* file, const char* mode);
// Flushes a writing stream and frees it; the file stays open. 0, or kIo when the flush failed.
std::int32_t rioCloseStream(RioStream* stream);
// Up to `count` bytes; the number read (short at the end of the file or on failure).
std::size_t rioStreamRead(RioStream* stream, void* out, std::size_t count);
// 0, or kIo.
std::int32_t rioStreamWrite(RioStream* stream, const void* bytes, std::size_t count);

// ---- Header data ----

// What a reader returns with a picture and a writer takes back, so that a file saved again keeps
// its resolution unit and byte order. Allocated with malloc; the caller frees it with free.
struct RioHeaderData {
    std::uint32_t magic;  // kRioHeaderMagic
    std::int32_t format;  // the format it was read in
    std::uint32_t width, height;
    double columnDpi, rowDpi;      // 0 where the file gave none
    std::uint8_t centimetreUnits;  // 1 when the file kept its resolution per centimetre
    std::uint8_t bigEndian;        // 1 when a TIFF file was big-endian
    std::uint32_t pageCount;       // pages of the file (only the first is read)
};
inline constexpr std::uint32_t kRioHeaderMagic = 0x52494f48;

// ---- The raster handle and the driver table ----

struct RioDriverState;

struct RioHandle {
    RioStream* stream;
    std::int32_t readFormat;   // format of the file read (after detection)
    std::int32_t writeFormat;  // format being written, 0 while reading
    std::uint32_t height, width;
    double columnDpi, rowDpi;  // 0 when the file gives none
    RioHeaderData header;      // header fields of the file (read) or to keep (write)
    std::int32_t firstError;   // first negative status met, 0 while none
    std::int32_t warning;      // kIllegalData once a damaged row was read past, else 0
    std::uint32_t nextRow;     // rows read or written so far
    std::uint32_t damagedRow;  // with the warning set: the first row read past damage
    std::int32_t* line;        // the line buffer: (0, 0), then the row's runs, then (-1, -1)
    void* callerData;          // what the caller passed; the drivers do not read it
    RioDriverState* state;     // the driver's own state
};

// The eleven slots of a driver. The three hooks exist in every row and the I/O layer never calls
// them. Each returns 0 or a negative status.
struct RioDriver {
    const char* name;  // null for rows without a driver
    std::int32_t (*open)(RioHandle* handle);
    std::int32_t (*readHeader)(RioHandle* handle);
    std::int32_t (*writeHeader)(RioHandle* handle);
    std::int32_t (*setupLineBuffers)(RioHandle* handle);
    std::int32_t (*readLine)(RioHandle* handle, std::int32_t* runs);
    std::int32_t (*writeLine)(RioHandle* handle, const std::int32_t* runs);
    std::int32_t (*hook1)(RioHandle* handle);
    std::int32_t (*hook2)(RioHandle* handle);
    std::int32_t (*hook3)(RioHandle* handle);
    std::int32_t (*writeTrailer)(RioHandle* handle);
    std::int32_t (*close)(RioHandle* handle);
};

extern const RioDriver RioDriverTable[format::kTableRows];

// Whether a format number has a driver that reads (writes) it.
bool rioCanRead(std::int32_t format);
bool rioCanWrite(std::int32_t format);
// The format number of a file by its first bytes: 6, 10, 15, 20, 22, 23 or 27; 0 when none fits.
std::int32_t rioSniffFormat(const std::uint8_t* bytes, std::size_t count);

// The pages of the raster file at `path` (several only for TIFF); 0 when it cannot be read as
// one. A save that would replace a file of several pages by one page must refuse instead.
std::uint32_t rioFilePageCount(const char* path);

// A handle with the header read (format 0 detects it), or null with the status in `status`.
RioHandle* rioOpenRasterRead(RioStream* stream, std::int32_t format, std::int32_t* status,
                             void* callerData);
// A handle ready for rows of a height x width raster; `header` (may be null) supplies what the
// file should keep. Null with the status in `status`.
RioHandle* rioOpenRasterWrite(RioStream* stream, std::int32_t format, std::uint32_t height,
                              std::uint32_t width, double columnDpi, double rowDpi,
                              const RioHeaderData* header, std::int32_t* status);
// The next row: the address of its runs (after the leading (0, 0) pair), or null at a failure
// with the status in `status` (kIllegalData rows are still given, with the warning set).
const std::int32_t* rioReadLine(RioHandle* handle, std::int32_t* status);
// Writes the next row from runs ended by (-1, -1); 0 or a negative status.
std::int32_t rioWriteLine(RioHandle* handle, const std::int32_t* runs);
// Ends a written raster (trailer, then the file's bytes to the stream); 0 or a negative status.
std::int32_t rioFinishRaster(RioHandle* handle);
// Closes and frees the handle (a written raster that was not finished leaves nothing complete).
void rioCloseRaster(RioHandle* handle);

std::uint32_t rioGetHeight(const RioHandle* handle);
std::uint32_t rioGetWidth(const RioHandle* handle);
double rioGetColumnDpi(const RioHandle* handle);
double rioGetRowDpi(const RioHandle* handle);
std::int32_t rioGetReadFormat(const RioHandle* handle);

// ---- Pictures ----

// Every failed picture export appends one line, "<call>: format <n>, <status text>", to the
// export failure log, "debug.out" in the current folder unless changed here.
void rioSetExportLogPath(const char* path);
const char* rioExportLogPath();

// Called with (rows, row) as rows go by; returning 0 cancels.
using RioProgress = std::int32_t (*)(std::int32_t rows, std::int32_t row);

// A new picture read row by row with the file's resolutions, or null with the toolkit last
// error set. A damaged file that can be read past gives a picture and last error 13; a clean read
// leaves the last error 0. `outFormat`
// receives the format read, `outHeader` a RioHeaderData; both may be null, as may `progress`.
TPicture* ImportTPicture(RioStream* stream, std::int32_t format, RioProgress progress,
                         std::int32_t* outFormat, void** outHeader, void* callerData);
// After an import that gave last error 13: the first row (0 at the top) that was read past the
// damage, so that the rows from it on are missing or guessed. -1 after a clean import.
std::int32_t rioLastDamagedRow();
// As ImportTPicture, resampled to the given resolutions when the file gives both of its own.
// `flag` 1 is not supported (error 10); the two ints are not used.
TPicture* ImportScaleTPicture(RioStream* stream, std::int32_t format, RioProgress progress,
                              std::int32_t* outFormat, void** outHeader, std::int32_t flag,
                              double rowDpi, double columnDpi, std::int32_t unused1,
                              std::int32_t unused2, void* callerData);
// The whole picture written; 1, or 0 with the toolkit last error set.
std::int32_t ExportTPicture(RioStream* stream, TPicture* picture, std::int32_t format,
                            const void* header, RioProgress progress, void* callerData);
// Writes rows firstRow..lastRow and columns firstColumn..lastColumn (inclusive). With
// `wholeFrame` the file covers rows 0..lastRow and columns 0..lastColumn, white outside the
// window.
std::int32_t ExportTPictureWindow(RioStream* stream, TPicture* picture, std::int32_t format,
                                  const void* header, RioProgress progress, void* callerData,
                                  std::int32_t firstRow, std::int32_t firstColumn,
                                  std::int32_t lastRow, std::int32_t lastColumn,
                                  std::int32_t wholeFrame);

}  // namespace zun::rio
