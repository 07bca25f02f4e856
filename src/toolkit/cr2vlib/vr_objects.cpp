// Object grabbing and object search (see vr_objects.h).
//
// The grabber sweeps the runs of the previous row and of the current row together from the left.
// Two runs touch when they overlap or meet diagonally (8-connectivity). A run that touches no run
// above starts an object; a run that touches one joins its object, continuing the strand above
// unless that strand was already continued in this row (a fork starts a new strand); a run that
// touches runs of two objects merges them. After a merge every entry of both rows that names the
// absorbed object, the touching run above included, names the survivor, so no later run of the
// row joins a freed object.
#include "toolkit/cr2vlib/vr_objects.h"

#include <algorithm>
#include <new>
#include <vector>

#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/rast.h"

namespace zun::cr2vlib {

namespace kx = zun::kestrix;

namespace {

constexpr const char* kGrabberNoMemory = "VrObjectGrabber - Insufficient memory";
constexpr const char* kIllegalRow = "VrObjectGrabber - Indecipherable or illegal raster file";
constexpr const char* kBeyondRange = "VrObjectGrabber - ink beyond the 16-bit coordinate range";
constexpr const char* kSearchNoMemory = "vrobjsch - Insufficient memory";
constexpr std::int32_t kNoRowYet = -2;
constexpr std::int32_t kMinPixels = 4;  // smaller objects are always noise

struct PictureRowSource {
    const kx::TPicture* picture = nullptr;
    std::uint32_t row = 0;
    std::vector<std::int32_t> runs;
};
PictureRowSource& RowSourceState() {
    static PictureRowSource state;
    return state;
}

struct Entry {
    std::int32_t first, last;
    VrObject* object;
    VrStrand* strand;
};

template <typename T>
T* Allocate() {
    auto* block = static_cast<T*>(kx::vrCalloc(1, sizeof(T)));
    if (!block) throw std::bad_alloc();
    return block;
}

// The objects of one grab, freed together when the grab fails.
class Grab {
public:
    Grab(std::int32_t xmin, std::int32_t ymin, std::int32_t xmax, std::int32_t ymax, double dpi) {
        list_ = Allocate<VrObjectList>();
        list_->xmin = xmin, list_->ymin = ymin, list_->xmax = xmax, list_->ymax = ymax;
        list_->resolution = dpi;
    }
    ~Grab() {
        if (list_) vrFreeVrObjectList(list_);
    }
    VrObjectList* Release() {
        VrObjectList* list = list_;
        list_ = nullptr;
        return list;
    }

    void AddRow(const std::int32_t* runs, std::int32_t row);
    void EndRow(std::int32_t row) {
        std::swap(prev_, cur_);
        lastRowWithRuns_ = row;
    }

private:
    void ReadRuns(const std::int32_t* runs, std::int32_t row);
    void StartObject(Entry& e, std::int32_t row);
    void Join(Entry& e, Entry& above, std::int32_t row);
    void Merge(VrObject* survivor, VrObject* absorbed);
    VrStrand* NewStrand(VrObject* object, const Entry& e, std::int32_t row);

    VrObjectList* list_ = nullptr;
    VrObject* tail_ = nullptr;
    std::vector<Entry> prev_, cur_;
    std::int32_t lastRowWithRuns_ = kNoRowYet;
};

void Grab::ReadRuns(const std::int32_t* runs, std::int32_t row) {
    cur_.clear();
    std::int32_t k = 0;
    for (; runs[k] != -1; k += 2) {
        const std::int32_t start = runs[k], last = runs[k + 1] - 1;
        if (start < 0 || last < start) {  // a run ending before it starts is illegal too
            vrFailFatal("vrobjgb", __LINE__, kx::log_code::kIllegalRaster, kIllegalRow);
        }
        if (last >= kVrCoordinateLimit || row >= kVrCoordinateLimit)
            vrFailFatal("vrobjgb", __LINE__, kx::log_code::kInternal, kBeyondRange);
        if (!cur_.empty() && start <= cur_.back().last) {
            cur_.back().last = std::max(cur_.back().last, last);
            continue;
        }
        cur_.push_back(Entry{start, last, nullptr, nullptr});
    }
    if (runs[k + 1] != -1)
        vrFailFatal("vrobjgb", __LINE__, kx::log_code::kIllegalRaster, kIllegalRow);
}

VrStrand* Grab::NewStrand(VrObject* object, const Entry& e, std::int32_t row) {
    auto* strand = Allocate<VrStrand>();
    auto* block = Allocate<VrRunBlock>();
    block->start[0] = e.first;
    block->length[0] = e.last - e.first + 1;
    strand->firstBlock = strand->lastBlock = block;
    strand->firstRow = strand->lastRow = row;
    strand->prev = object->lastStrand;
    if (object->lastStrand)
        object->lastStrand->next = strand;
    else
        object->firstStrand = strand;
    object->lastStrand = strand;
    return strand;
}

void Grab::StartObject(Entry& e, std::int32_t row) {
    auto* object = Allocate<VrObject>();
    object->pixelCount = e.last - e.first + 1;
    object->xmin = e.first, object->xmax = e.last, object->ymin = object->ymax = row;
    e.object = object;
    e.strand = NewStrand(object, e, row);
    object->prev = tail_;
    if (tail_)
        tail_->next = object;
    else
        list_->objects = object;
    tail_ = object;
    ++list_->objectCount;
}

void Grab::Join(Entry& e, Entry& above, std::int32_t row) {
    VrObject* object = above.object;
    VrStrand* strand = above.strand;
    e.object = object;
    const std::int32_t length = e.last - e.first + 1;
    if (strand->lastRow != row) {
        const std::int32_t slot = (row - strand->firstRow) % kVrRunsPerBlock;
        if (slot == 0) {
            auto* block = Allocate<VrRunBlock>();
            block->prev = strand->lastBlock;
            strand->lastBlock->next = block;
            strand->lastBlock = block;
        }
        strand->lastBlock->start[slot] = e.first;
        strand->lastBlock->length[slot] = length;
        strand->lastRow = row;
        e.strand = strand;
        object->ymax = std::max(object->ymax, row);
    } else {
        e.strand = NewStrand(object, e, row);
    }
    object->pixelCount += length;
    object->xmin = std::min(object->xmin, e.first);
    object->xmax = std::max(object->xmax, e.last);
}

void Grab::Merge(VrObject* survivor, VrObject* absorbed) {
    if (absorbed->firstStrand) {
        absorbed->firstStrand->prev = survivor->lastStrand;
        if (survivor->lastStrand)
            survivor->lastStrand->next = absorbed->firstStrand;
        else
            survivor->firstStrand = absorbed->firstStrand;
        survivor->lastStrand = absorbed->lastStrand;
    }
    survivor->pixelCount += absorbed->pixelCount;
    survivor->xmin = std::min(survivor->xmin, absorbed->xmin);
    survivor->xmax = std::max(survivor->xmax, absorbed->xmax);
    survivor->ymin = std::min(survivor->ymin, absorbed->ymin);
    survivor->ymax = std::max(survivor->ymax, absorbed->ymax);
    for (auto* row : {&prev_, &cur_})
        for (Entry& e : *row)
            if (e.object == absorbed) e.object = survivor;
    if (absorbed->prev)
        absorbed->prev->next = absorbed->next;
    else
        list_->objects = absorbed->next;
    if (absorbed->next) absorbed->next->prev = absorbed->prev;
    if (tail_ == absorbed) tail_ = absorbed->prev;
    absorbed->firstStrand = absorbed->lastStrand = nullptr;
    kx::vrFree(absorbed);
    --list_->objectCount;
}

void Grab::AddRow(const std::int32_t* runs, std::int32_t row) {
    ReadRuns(runs, row);
    if (lastRowWithRuns_ != row - 1) prev_.clear();
    std::size_t c = 0, p = 0;
    while (c < cur_.size()) {
        Entry& cur = cur_[c];
        const bool prevDone = p >= prev_.size();
        if (prevDone || cur.last + 1 < prev_[p].first) {
            if (!cur.object) StartObject(cur, row);
            ++c;
            continue;
        }
        Entry& above = prev_[p];
        if (cur.first - 1 > above.last) {
            ++p;
            continue;
        }
        if (!cur.object)
            Join(cur, above, row);
        else if (cur.object != above.object)
            Merge(cur.object, above.object);
        if (cur.last <= above.last)
            ++c;
        else
            ++p;
    }
}

}  // namespace

const std::int32_t* vrPictureRowSource() {
    PictureRowSource& s = RowSourceState();
    if (!s.picture || s.row >= s.picture->height) return nullptr;
    kx::GetRowRunsTPicture(s.picture, s.row, s.runs.data(), 0, s.picture->width - 1, nullptr);
    ++s.row;
    return s.runs.data();
}

VrObjectList* vrGrabObjectsFromPicture(const kx::TPicture* picture) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    kx::rastGetImageBounds(picture, &x0, &y0, &x1, &y1);
    PictureRowSource& s = RowSourceState();
    s.picture = picture;
    s.row = 0;
    s.runs.assign(picture->width + kx::kSlineSpare + 1u, -1);
    VrObjectList* list =
        VrObjectGrabber(vrPictureRowSource, static_cast<std::int32_t>(x0),
                        static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x1),
                        static_cast<std::int32_t>(y1), kx::rastGetImageColumnDPI(picture));
    s.picture = nullptr;
    s.runs = {};
    return list;
}

VrObjectList* VrObjectGrabber(VrRowSource source, std::int32_t xmin, std::int32_t ymin,
                              std::int32_t xmax, std::int32_t ymax, double resolution) {
    try {
        Grab grab(xmin, ymin, xmax, ymax, resolution);
        std::int32_t row = 0;
        for (const std::int32_t* runs = source(); runs; runs = source(), ++row) {
            if (runs[0] == -1) continue;
            grab.AddRow(runs, row);
            grab.EndRow(row);
        }
        VrObjectList* list = grab.Release();
        if (!list->objects) {
            vrFreeVrObjectList(list);
            return nullptr;
        }
        return list;
    } catch (const std::bad_alloc&) {
        vrFailMemory("vrobjgb", __LINE__, kGrabberNoMemory);
    }
}

void vrFreeObject(VrObject* object) {
    if (!object) return;
    for (VrStrand* s = object->firstStrand; s;) {
        for (VrRunBlock* b = s->firstBlock; b;) {
            VrRunBlock* next = b->next;
            kx::vrFree(b);
            b = next;
        }
        VrStrand* next = s->next;
        kx::vrFree(s);
        s = next;
    }
    kx::vrFree(object);
}

void vrFreeObjectList(VrObject* first) {
    while (first) {
        VrObject* next = first->next;
        vrFreeObject(first);
        first = next;
    }
}

void vrFreeVrObjectList(VrObjectList* list) {
    if (!list) return;
    vrFreeObjectList(list->objects);
    vrFreeObjectList(list->setAside);
    kx::vrFree(list);
}

namespace {

void Unlink(VrObject*& head, VrObject* o) {
    if (o->prev)
        o->prev->next = o->next;
    else
        head = o->next;
    if (o->next) o->next->prev = o->prev;
    o->prev = o->next = nullptr;
}

// Appends at the tail of a list whose last object the caller keeps.
void AppendTo(VrObject*& head, VrObject*& tail, VrObject* o) {
    o->prev = tail;
    if (tail)
        tail->next = o;
    else
        head = o;
    tail = o;
}

bool Within(std::int32_t v, std::int16_t lo, std::int16_t hi) {
    return lo <= v && v <= hi;
}

}  // namespace

VrSearchResult* vrObjectSearch(VrObjectList* list, const VrRecogParam* p) {
    auto* result = static_cast<VrSearchResult*>(kx::vrCalloc(1, sizeof(VrSearchResult)));
    auto* small = static_cast<VrObjectList*>(kx::vrCalloc(1, sizeof(VrObjectList)));
    if (!result || !small) {
        kx::vrFree(result);
        kx::vrFree(small);
        vrFailMemory("vrobjsch", __LINE__, kSearchNoMemory);
    }
    result->xmin = static_cast<std::uint16_t>(list->xmin);
    result->xmax = static_cast<std::uint16_t>(list->xmax);
    result->ymin = static_cast<std::uint16_t>(list->ymin);
    result->ymax = static_cast<std::uint16_t>(list->ymax);
    result->resolution = list->resolution;
    result->kept = list;
    *small = VrObjectList{list->xmin,       list->xmax, list->ymin, list->ymax, 0,
                          list->resolution, nullptr,    nullptr,    nullptr};
    result->small = small;
    const auto noiseMin = static_cast<std::int16_t>(p->noiseMin);
    const auto noiseMax = static_cast<std::int16_t>(p->noiseMax);
    const auto textMin = static_cast<std::int16_t>(p->textMin);
    const auto textMax = static_cast<std::int16_t>(p->textMax);
    const auto option = static_cast<std::int16_t>(p->textOption);
    for (VrObject* o = list->objects; o;) {
        VrObject* next = o->next;
        const std::int32_t w = o->xmax - o->xmin + 1, h = o->ymax - o->ymin + 1;
        const bool noise =
            o->pixelCount < kMinPixels ||
            (Within(w, noiseMin, noiseMax) && Within(h, noiseMin, noiseMax)) ||
            (option == 0 && Within(w, textMin, textMax) && Within(h, textMin, textMax));
        if (noise) {
            Unlink(list->objects, o);
            vrFreeObject(o);
            --list->objectCount;
        }
        o = next;
    }
    VrObject* objectsTail = nullptr;
    VrObject* setAsideTail = nullptr;
    for (VrObject* o = list->objects; o;) {
        VrObject* next = o->next;
        const std::int32_t w = o->xmax - o->xmin + 1, h = o->ymax - o->ymin + 1;
        if (w <= textMax && h <= textMax) {
            Unlink(list->objects, o);
            --list->objectCount;
            ++small->objectCount;
            if (option == text_option::kVectorise)
                AppendTo(small->objects, objectsTail, o);
            else if (option == text_option::kSetAside)
                AppendTo(small->setAside, setAsideTail, o);
            else
                vrFreeObject(o);
        }
        o = next;
    }
    return result;
}

void vrFreeSearchResult(VrSearchResult* result) {
    if (!result) return;
    vrFreeVrObjectList(result->kept);
    vrFreeVrObjectList(result->small);
    kx::vrFree(result);
}

}  // namespace zun::cr2vlib
