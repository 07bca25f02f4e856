// One level of undo kept by a picture for itself, tile slot by tile slot.
//
// While a picture records, the first change of a slot appends an UndoEntry with the slot's earlier
// value and sets the slot's saved mark (bit 0); a tile is never changed in place before it is
// saved: the writer works on a copy. UndoToggleTPicture swaps the saved and current values of every
// recorded slot (undo, and again redo); UndoInquireTPicture marks in another picture every pixel
// that differs between the two states.
//
// States: no list (undoList null); recording (list, undoRecording 1); paused (list, recording 0,
// no entries).
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix {

// Gives the picture an undo list and turns recording on; with a list already nothing changes.
// 0 with error 1 under "UndoProtectTPicture" when the list cannot be allocated.
std::int32_t UndoProtectTPicture(TPicture* picture);
// Recording on; 0 without a list.
std::int32_t UndoEnableTPicture(TPicture* picture);
// UndoResetTPicture, then recording off; 0 without a list.
std::int32_t UndoDisableTPicture(TPicture* picture);
// Drops the list and its history; recording off.
void UndoAbandonTPicture(TPicture* picture);
// Forgets the history and keeps the current state; the list and recording state stay.
void UndoResetTPicture(TPicture* picture);
// Swaps every recorded slot with its saved value (undo, then redo).
void UndoToggleTPicture(TPicture* picture);
// Writes into `other` (same tile layout, all white) the difference between the saved and the
// current state of every recorded tile. 1, or 0 when a tile copy fails.
std::int32_t UndoInquireTPicture(TPicture* picture, TPicture* other);

// The recording rule for a writer about to change `slot` of a recording picture: when the slot
// has no saved mark an entry with its value is appended. The caller then stores the new value with
// the saved mark. Returns whether an entry was appended.
bool RecordSlotTPicture(TPicture* picture, TileSlot* slot);

}  // namespace zun::kestrix
