// Short names for the picture calls the edit handlers make over and over: boolean operations
// with and without consuming the second picture, undo recording, packing, clearing and sizes.
//
// Each is a thin, null-tolerant wrapper over the `rast` interface, so that a handler reads as the
// sequence of moves it makes ("current := current OR selection, consuming it") rather than as a
// list of mode flags. Failures are the `rast` calls' own: false here, the reason in the toolkit
// last error.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/kestrix/rast/rast.h"

namespace zun::kestrix {

inline constexpr int32_t kKeepSecond = 0;     // boolean mode that leaves the second picture
inline constexpr int32_t kConsumeSecond = 1;  // boolean mode that empties it as it goes

int32_t PicWidth(TPicture* picture);
int32_t PicHeight(TPicture* picture);

// a := a OR b, a AND b, a AND NOT b, a XOR b.
bool Or(TPicture* a, TPicture* b);
bool OrConsume(TPicture* a, TPicture* b);
bool And(TPicture* a, TPicture* b);
bool AndConsume(TPicture* a, TPicture* b);
bool AndNot(TPicture* a, TPicture* b);
bool AndNotConsume(TPicture* a, TPicture* b);
bool Xor(TPicture* a, TPicture* b);
// target := a AND b (target cleared first).
bool AndInto(TPicture* target, TPicture* a, TPicture* b);

// Moves every black pixel of `from` into `into` (into := into OR from, consuming from). A move
// that stopped half way for lack of memory is run once more over what is left, so that a single
// failed allocation loses no pixel. `from` stops recording undo first.
bool MoveAllInto(TPicture* into, TPicture* from);

// Every pixel white; nothing for a missing picture.
void Clear(TPicture* picture);
// True for a missing picture or one without a black pixel.
bool IsEmpty(TPicture* picture);
void PackWhite(TPicture* picture);
void PackBlack(TPicture* picture);
// A new all-white picture of the size and resolutions of `like`; null on failure.
TPicture* NewLike(TPicture* like);
// Frees the picture in the slot and empties the slot.
void Free(TPicture*& slot);

// Undo: recording on; recording off (which also empties the history); history emptied with the
// recording state kept; every recorded slot exchanged with its saved value.
void UndoOn(TPicture* picture);
void UndoOff(TPicture* picture);
void UndoReset(TPicture* picture);
void UndoToggle(TPicture* picture);
// target receives the pixels that changed since the history was emptied.
bool UndoInquire(TPicture* picture, TPicture* target);
// Gives the picture an undo list and leaves recording off.
bool UndoProtectOff(TPicture* picture);
// Frees the undo list and stops recording.
void UndoDrop(TPicture* picture);

// The black runs of one row as (first column, first white column after) pairs, without the
// terminator. Empty for a row outside the picture.
std::vector<int32_t> RowRuns(TPicture* picture, int32_t row);

}  // namespace zun::kestrix
