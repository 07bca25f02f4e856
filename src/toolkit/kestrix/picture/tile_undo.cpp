// The undo list of a picture; see tile_undo.h.
#include "toolkit/kestrix/picture/tile_undo.h"

#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {

namespace {

constexpr const char* kProtectName = "UndoProtectTPicture";

// The difference between a current and a saved slot value as a new slot of `other`; false when
// a tile copy fails. `changed` is false when the slot is to be left as it is.
bool DifferenceSlot(TPicture* other, TileSlot current, TileSlot saved, TileSlot* result) {
    const bool currentTile = SlotIsTile(current);
    const bool savedTile = SlotIsTile(saved);
    if (!currentTile && !savedTile) {
        if (SlotValue(current) == SlotValue(saved)) return true;  // unchanged
        *result = kBlackSlot;
        return true;
    }
    const TileWord* base = currentTile ? SlotTile(current) : SlotTile(saved);
    TileWord* tile = CopyTile(other, base);
    if (tile == nullptr) return false;
    const TileSlot against = currentTile ? saved : current;
    if (SlotIsTile(against))
        TileXor(tile, SlotTile(against));
    else if (SlotIsBlack(against))
        TileInvert(tile);
    *result = TileSlotOf(tile);
    return true;
}

}  // namespace

bool RecordSlotTPicture(TPicture* picture, TileSlot* slot) {
    if (SlotIsSaved(*slot)) return false;
    picture->undoList[picture->undoCount++] = UndoEntry{slot, SlotValue(*slot)};
    return true;
}

std::int32_t UndoProtectTPicture(TPicture* picture) {
    if (picture->undoList != nullptr) return 1;
    auto* list = static_cast<UndoEntry*>(
        picture->tilePool.heap->Allocate(sizeof(UndoEntry) * std::size_t{picture->tileCount}));
    if (list == nullptr) {
        FailTool(tool_error::kNoMemory, kProtectName);
        return 0;
    }
    picture->undoList = list;
    picture->undoCount = 0;
    picture->undoRecording = 1;
    return 1;
}

std::int32_t UndoEnableTPicture(TPicture* picture) {
    if (picture->undoList == nullptr) return 0;
    picture->undoRecording = 1;
    return 1;
}

std::int32_t UndoDisableTPicture(TPicture* picture) {
    if (picture->undoList == nullptr) return 0;
    UndoResetTPicture(picture);
    picture->undoRecording = 0;
    return 1;
}

void UndoAbandonTPicture(TPicture* picture) {
    if (picture->undoList == nullptr) return;
    UndoResetTPicture(picture);
    picture->tilePool.heap->Free(picture->undoList);
    picture->undoList = nullptr;
    picture->undoCount = 0;
    picture->undoRecording = 0;
}

void UndoResetTPicture(TPicture* picture) {
    if (picture->undoList == nullptr) return;
    for (std::uint32_t i = 0; i < picture->undoCount; ++i) {
        UndoEntry& entry = picture->undoList[i];
        if (entry.slot == nullptr) continue;
        if (SlotIsTile(entry.saved)) FreeTileTPicture(picture, SlotTile(entry.saved));
        *entry.slot &= ~kSavedMark;
    }
    picture->undoCount = 0;
}

void UndoToggleTPicture(TPicture* picture) {
    if (picture->undoList == nullptr) return;
    for (std::uint32_t i = 0; i < picture->undoCount; ++i) {
        UndoEntry& entry = picture->undoList[i];
        if (entry.slot == nullptr) continue;
        const TileSlot current = SlotValue(*entry.slot);
        *entry.slot = entry.saved | kSavedMark;
        entry.saved = current;
    }
}

std::int32_t UndoInquireTPicture(TPicture* picture, TPicture* other) {
    if (picture->undoList == nullptr) return 1;
    for (std::uint32_t i = 0; i < picture->undoCount; ++i) {
        const UndoEntry& entry = picture->undoList[i];
        if (entry.slot == nullptr) continue;
        const std::size_t index = static_cast<std::size_t>(entry.slot - picture->slots);
        TileSlot result = other->slots[index];
        if (!DifferenceSlot(other, SlotValue(*entry.slot), entry.saved, &result)) return 0;
        other->slots[index] = result;
    }
    return 1;
}

}  // namespace zun::kestrix
