// Thin wrappers of the `rast` picture calls used by the edit handlers.
#include "toolkit/kestrix/edit/edit_pictures.h"

#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/sline.h"

namespace zun::kestrix {

int32_t PicWidth(TPicture* picture) {
    return picture ? static_cast<int32_t>(picture->width) : 0;
}

int32_t PicHeight(TPicture* picture) {
    return picture ? static_cast<int32_t>(picture->height) : 0;
}

bool Or(TPicture* a, TPicture* b) {
    return rastOrImage(a, b, kKeepSecond) != 0;
}
bool OrConsume(TPicture* a, TPicture* b) {
    return rastOrImage(a, b, kConsumeSecond) != 0;
}
bool And(TPicture* a, TPicture* b) {
    return rastAndImage(a, b, kKeepSecond) != 0;
}
bool AndConsume(TPicture* a, TPicture* b) {
    return rastAndImage(a, b, kConsumeSecond) != 0;
}
bool AndNot(TPicture* a, TPicture* b) {
    return rastAndNotImage(a, b, kKeepSecond) != 0;
}
bool AndNotConsume(TPicture* a, TPicture* b) {
    return rastAndNotImage(a, b, kConsumeSecond) != 0;
}
bool Xor(TPicture* a, TPicture* b) {
    return rastXorImage(a, b, kKeepSecond) != 0;
}

bool AndInto(TPicture* target, TPicture* a, TPicture* b) {
    return rastImageAndImage(target, a, b) != 0;
}

bool MoveAllInto(TPicture* into, TPicture* from) {
    if (!into || !from) return false;
    UndoOff(from);
    return OrConsume(into, from) || OrConsume(into, from);
}

void Clear(TPicture* picture) {
    if (picture) rastClearImage(picture);
}

bool IsEmpty(TPicture* picture) {
    return !picture || rastImageIsAllWhite(picture) != 0;
}

void PackWhite(TPicture* picture) {
    if (picture) rastPackWhiteImage(picture);
}

void PackBlack(TPicture* picture) {
    if (picture) rastPackBlackImage(picture);
}

TPicture* NewLike(TPicture* like) {
    return like ? rastAllocRegisterImage(like) : nullptr;
}

void Free(TPicture*& slot) {
    if (slot) rastFreeImage(slot);
    slot = nullptr;
}

void UndoOn(TPicture* picture) {
    if (picture) rastUndoEnableImage(picture);
}

void UndoOff(TPicture* picture) {
    if (picture) rastUndoDisableImage(picture);
}

void UndoReset(TPicture* picture) {
    if (picture) rastUndoResetImage(picture);
}

void UndoToggle(TPicture* picture) {
    if (picture) rastUndoToggleImage(picture);
}

bool UndoInquire(TPicture* picture, TPicture* target) {
    return rastUndoInquireImage(picture, target) != 0;
}

bool UndoProtectOff(TPicture* picture) {
    if (!picture || rastUndoProtectImage(picture) == 0) return false;
    rastUndoDisableImage(picture);
    return true;
}

void UndoDrop(TPicture* picture) {
    if (picture) rastUndoAbandonImage(picture);
}

std::vector<int32_t> RowRuns(TPicture* picture, int32_t row) {
    std::vector<int32_t> runs;
    if (!picture || row < 0 || row >= PicHeight(picture) || picture->width == 0) return runs;
    std::vector<int32_t> buffer(static_cast<size_t>(picture->width) + kSlineSpare + 1, kSlineEnd);
    GetRowRunsTPicture(picture, static_cast<uint32_t>(row), buffer.data(), 0, picture->width - 1,
                       nullptr);
    for (size_t i = 0; i + 1 < buffer.size() && buffer[i] != kSlineEnd; i += 2) {
        runs.push_back(buffer[i]);
        runs.push_back(buffer[i + 1]);
    }
    return runs;
}

}  // namespace zun::kestrix
