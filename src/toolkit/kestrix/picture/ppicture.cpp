// Slice pictures; see ppicture.h.
//
// Spans are handled in 32-bit arithmetic inside, so that a span reaching to the end of a wide row
// (start + length beyond 32767) is clipped rather than wrapped.
#include "toolkit/kestrix/picture/ppicture.h"

#include <algorithm>

#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::kestrix {

namespace {

constexpr const char* kAllocName = "AllocPPicture";
constexpr const char* kBlackName = "BlackPSlice";
constexpr const char* kWhiteName = "WhitePSlice";
constexpr const char* kMirrorName = "MirrorPPicture";

PSlice* NewSlice(PPicture* picture, std::int32_t start, std::int32_t end, PSlice* next) {
    auto* slice = static_cast<PSlice*>(PoolAllocItem(&picture->slicePool));
    if (slice == nullptr) return nullptr;
    slice->next = next;
    slice->start = static_cast<std::int16_t>(start);
    slice->end = static_cast<std::int16_t>(end);
    return slice;
}

// Unlinks *link's slice and returns its node to the pool, moving the cursor off it.
void RemoveSlice(PPicture* picture, PSlice** link) {
    PSlice* slice = *link;
    *link = slice->next;
    if (picture->cursorSlice == slice) picture->cursorSlice = slice->next;
    PoolFreeItem(&picture->slicePool, slice);
}

// Clips a span to the picture; false when nothing of it is left.
bool ClipSpan(const PPicture* picture, std::int32_t start, std::int32_t row, std::int32_t length,
              std::int32_t* s, std::int32_t* e) {
    const std::int32_t end = start + length - 1;
    if (row < 0 || row >= picture->rowCount || length < 1 || end < 0 ||
        start >= picture->columnCount)
        return false;
    *s = std::max(start, 0);
    *e = std::min(end, static_cast<std::int32_t>(picture->columnCount) - 1);
    return true;
}

}  // namespace

PPicture* AllocPPicture(std::int16_t rows, std::int16_t columns) {
    if (rows < 0 || columns < 0) {
        FailTool(tool_error::kNoMemory, kAllocName);
        return nullptr;
    }
    auto* block = static_cast<std::uint8_t*>(
        ToolkitAlloc(sizeof(PPicture) + sizeof(PSlice*) * static_cast<std::size_t>(rows)));
    if (block == nullptr) {
        FailTool(tool_error::kNoMemory, kAllocName);
        return nullptr;
    }
    auto* picture = reinterpret_cast<PPicture*>(block);
    picture->rowCount = rows;
    picture->columnCount = columns;
    picture->rowHeads = reinterpret_cast<PSlice**>(block + sizeof(PPicture));
    PoolInit(&picture->slicePool, sizeof(PSlice));
    std::fill(picture->rowHeads, picture->rowHeads + rows, nullptr);
    picture->isEmpty = 1;
    RewindPPicture(picture);
    return picture;
}

std::int32_t ClearPPicture(PPicture* picture) {
    PoolReset(&picture->slicePool);
    std::fill(picture->rowHeads, picture->rowHeads + picture->rowCount, nullptr);
    picture->isEmpty = 1;
    RewindPPicture(picture);
    return 1;
}

void FreePPicture(PPicture* picture) {
    if (picture == nullptr) return;
    PoolReset(&picture->slicePool);
    ToolkitFree(picture);
}

void RewindPPicture(PPicture* picture) {
    picture->cursorRow = -1;
    picture->cursorSlice = nullptr;
}

void SeekPPictureRow(PPicture* picture, std::int16_t row) {
    picture->cursorRow = static_cast<std::int16_t>(std::max<std::int16_t>(row, 0) - 1);
    picture->cursorSlice = nullptr;
}

PSlice* NextPSlice(PPicture* picture, std::int16_t* start, std::int16_t* row,
                   std::int16_t* length) {
    if (picture->isEmpty == 1) return nullptr;
    while (picture->cursorSlice == nullptr) {
        if (picture->cursorRow + 1 >= picture->rowCount) {
            picture->cursorRow = picture->rowCount;
            return nullptr;
        }
        ++picture->cursorRow;
        picture->cursorSlice = picture->rowHeads[picture->cursorRow];
    }
    PSlice* slice = picture->cursorSlice;
    *start = slice->start;
    *row = picture->cursorRow;
    *length = static_cast<std::int16_t>(slice->end - slice->start + 1);
    picture->cursorSlice = slice->next;
    return slice;
}

std::int32_t BlackPSpan(PPicture* picture, std::int32_t start, std::int32_t row,
                        std::int32_t length) {
    std::int32_t s = 0, e = 0;
    if (!ClipSpan(picture, start, row, length, &s, &e)) return 1;
    PSlice** link = &picture->rowHeads[row];
    while (*link != nullptr && s > (*link)->end + 1) link = &(*link)->next;
    PSlice* slice = *link;
    if (slice == nullptr || e < slice->start - 1) {
        PSlice* fresh = NewSlice(picture, s, e, slice);
        if (fresh == nullptr) {
            FailTool(tool_error::kNoMemory, kBlackName);
            return 0;
        }
        *link = fresh;
    } else {
        slice->start = static_cast<std::int16_t>(std::min<std::int32_t>(s, slice->start));
        slice->end = static_cast<std::int16_t>(std::max<std::int32_t>(e, slice->end));
        while (slice->next != nullptr && slice->next->start <= slice->end + 1) {
            slice->end = std::max(slice->end, slice->next->end);
            RemoveSlice(picture, &slice->next);
        }
    }
    picture->isEmpty = 0;
    return 1;
}

std::int32_t WhitePSpan(PPicture* picture, std::int32_t start, std::int32_t row,
                        std::int32_t length) {
    std::int32_t s = 0, e = 0;
    if (!ClipSpan(picture, start, row, length, &s, &e)) return 1;
    PSlice** link = &picture->rowHeads[row];
    while (*link != nullptr) {
        PSlice* slice = *link;
        if (e < slice->start) break;
        if (s > slice->end) {
            link = &slice->next;
            continue;
        }
        if (s <= slice->start) {
            if (e < slice->end) {
                slice->start = static_cast<std::int16_t>(e + 1);
                break;
            }
            RemoveSlice(picture, link);
            continue;
        }
        if (e < slice->end) {
            PSlice* tail = NewSlice(picture, e + 1, slice->end, slice->next);
            if (tail == nullptr) {
                FailTool(tool_error::kNoMemory, kWhiteName);
                return 0;
            }
            slice->end = static_cast<std::int16_t>(s - 1);
            slice->next = tail;
            break;
        }
        slice->end = static_cast<std::int16_t>(s - 1);
        link = &slice->next;
    }
    return 1;
}

std::int32_t BlackPSlice(PPicture* picture, std::int16_t start, std::int16_t row,
                         std::int16_t length) {
    return BlackPSpan(picture, start, row, length);
}

std::int32_t WhitePSlice(PPicture* picture, std::int16_t start, std::int16_t row,
                         std::int16_t length) {
    return WhitePSpan(picture, start, row, length);
}

std::int32_t DilatePPicture(PPicture* source, PPicture* destination) {
    RewindPPicture(source);
    std::int16_t start = 0, row = 0, length = 0;
    while (NextPSlice(source, &start, &row, &length) != nullptr)
        for (std::int32_t dr = -1; dr <= 1; ++dr)
            if (BlackPSpan(destination, start - 1, row + dr, length + 2) == 0) return 0;
    return 1;
}

// The source's slices are copied, then every gap of the source (between slices of a row, before
// the first and after the last slice, and whole empty rows) is whitened together with the pixels
// beside it, in its row and the rows above and below. A pixel survives only when its eight
// neighbours are black; rows above row 0 count black, everything else outside counts white.
std::int32_t ErodePPicture(PPicture* source, PPicture* destination) {
    const std::int32_t width = source->columnCount;
    std::int16_t start = 0, row16 = 0, length = 0;
    RewindPPicture(source);
    while (NextPSlice(source, &start, &row16, &length) != nullptr)
        if (BlackPSpan(destination, start, row16, length) == 0) return 0;

    auto white = [destination](std::int32_t s, std::int32_t r, std::int32_t l) {
        return WhitePSpan(destination, s, r, l) != 0;
    };
    std::int32_t p = 0;  // previous row
    std::int32_t q = 0;  // previous end
    RewindPPicture(source);
    while (NextPSlice(source, &start, &row16, &length) != nullptr) {
        const std::int32_t row = row16;
        const std::int32_t s = start;
        bool ok = true;
        if (row == p) {
            for (std::int32_t r = row - 1; r <= row + 1 && ok; ++r) ok = white(q, r, s - q + 1);
        } else {
            ok = white(q, p - 1, width);
            if (ok && row == p + 1) {
                ok = white(q, p, width) && white(q, p + 1, width);
                for (std::int32_t r = row - 1; r <= row + 1 && ok; ++r) ok = white(0, r, s + 1);
            } else if (ok) {
                ok = white(0, p, width) && white(0, row, width) && white(0, row + 1, s + 1);
            }
        }
        if (!ok) return 0;
        p = row;
        q = s + length - 1;
    }
    return white(q, p - 1, width) && white(0, p, width) ? 1 : 0;
}

std::int32_t MirrorPPicture(PPicture* source, PPicture* destination) {
    if (source->isEmpty == 1) {
        destination->isEmpty = 1;
        return 1;
    }
    destination->isEmpty = 0;
    for (std::int32_t i = source->rowCount - 1; i >= 0; --i)
        for (PSlice* slice = source->rowHeads[i]; slice != nullptr; slice = slice->next)
            for (std::int32_t j = slice->start; j <= slice->end; ++j) {
                if (j >= destination->rowCount || i >= destination->columnCount) continue;
                PSlice*& head = destination->rowHeads[j];
                if (head != nullptr && i >= head->start - 1) {
                    head->start = static_cast<std::int16_t>(std::min<std::int32_t>(i, head->start));
                    continue;
                }
                PSlice* fresh = NewSlice(destination, i, i, head);
                if (fresh == nullptr) {
                    FailTool(tool_error::kNoMemory, kMirrorName);
                    return 0;
                }
                head = fresh;
            }
    return 1;
}

}  // namespace zun::kestrix
