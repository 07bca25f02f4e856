// A window pick and move of a 1000-pixel square on the E sheet through RasterEdit, repaint
// included, against loading the sheet as the current image. The repaint goes to a row sink that
// takes every run of every repainted row, as the host's run-list store does. Each move is taken
// back with REDIT_UNDO outside the timing, so that every run starts from the same sheet; the
// label of the move says how many tiles its undo list holds, of the sheet's tiles.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "toolkit/kestrix/edit/edit_state.h"
#include "toolkit/kestrix/edit/raster_edit.h"

namespace {

using zun::kestrix::Session;
using zun::kestrix::TPicture;

// Side of the square that is picked and moved, and the move, pixels.
constexpr double kSquare = 1000.0;
constexpr double kMoveX = 500.0;
constexpr double kMoveY = 300.0;

// The host's side of the repaint: the runs of every row are taken.
struct RunSink {
    std::vector<int32_t> buffer;
    int64_t runs = 0;
};

int32_t DisplayStart(void*, int32_t, int32_t, int32_t, int32_t) {
    return 1;
}

int32_t DisplayEnd(void*) {
    return 1;
}

int32_t* TakeRow(void* context) {
    auto* sink = static_cast<RunSink*>(context);
    for (size_t i = 0; i + 1 < sink->buffer.size() && sink->buffer[i] != -1; i += 2) ++sink->runs;
    return sink->buffer.data();
}

int32_t LoadSheet(const char* path) {
    reditLoad load;
    std::snprintf(load.fileName, sizeof load.fileName, "%s", path);
    return RasterEdit(REDIT_LOAD, &load);
}

// The sheet as the current image of layer 0, shown one pixel for one through the run sink.
bool PrepareSheet(const char* path, RunSink& sink) {
    reditCurRastLayer layer;
    layer.layer = 0;
    if (RasterEdit(REDIT_SET_CUR_RAST_LAYER, &layer) != 0 || LoadSheet(path) != 0) return false;
    reditLayerVisible visible;
    visible.layer = 0;
    visible.value = 1;
    RasterEdit(REDIT_SET_LAYER_VISIBLE, &visible);
    reditStatus status;
    RasterEdit(REDIT_STATUS, &status);
    sink.buffer.assign(static_cast<size_t>(status.width) + 8, -1);
    reditFunction f;
    f.init = DisplayStart;
    f.term = DisplayEnd;
    f.rowSink = TakeRow;
    f.rowBuffer = sink.buffer.data();
    f.context = &sink;
    RasterEdit(REDIT_FUNCTION, &f);
    reditZoom zoom;
    zoom.viewport = {0.0, 0.0, status.width, status.height};
    zoom.canvasColumns = static_cast<int32_t>(status.width);
    zoom.canvasRows = static_cast<int32_t>(status.height);
    RasterEdit(REDIT_ZOOM, &zoom);
    return true;
}

void PickAndMove(benchmark::State& state, const char* path) {
    RunSink sink;
    if (!PrepareSheet(path, sink)) {
        state.SkipWithError("the E sheet could not be loaded");
        return;
    }
    reditStatus status;
    RasterEdit(REDIT_STATUS, &status);
    const double x0 = (status.width - kSquare) / 2, y0 = (status.height - kSquare) / 2;
    uint32_t undoTiles = 0;
    for (auto _ : state) {
        RasterEdit(REDIT_PICK_SELECT, nullptr);
        RasterEdit(REDIT_ADD, nullptr);
        reditWindow window;
        window.extents = {x0, y0, x0 + kSquare - 1, y0 + kSquare - 1};
        RasterEdit(REDIT_WINDOW, &window);
        reditMove move;
        move.from = {x0, y0};
        move.to = {x0 + kMoveX, y0 + kMoveY};
        RasterEdit(REDIT_MOVE, &move);
        state.PauseTiming();
        undoTiles = Session().current->undoCount;
        RasterEdit(REDIT_UNDO, nullptr);
        state.ResumeTiming();
    }
    const TPicture* sheet = Session().current;
    state.SetLabel("undo holds " + std::to_string(undoTiles) + " of " +
                   std::to_string(sheet->tileCount) + " tiles; " + std::to_string(sink.runs) +
                   " runs repainted");
}

void LoadAsCurrent(benchmark::State& state, const char* path) {
    reditCurRastLayer layer;
    layer.layer = 0;
    RasterEdit(REDIT_SET_CUR_RAST_LAYER, &layer);
    for (auto _ : state) {
        if (LoadSheet(path) != 0) {
            state.SkipWithError("the E sheet could not be loaded");
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = std::getenv("ZUN_E_SHEET");
    if (!path || !*path) {
        std::printf("skipped: no E sheet (set ZUN_E_SHEET to its file)\n");
        return 0;
    }
    const auto unit = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("pick_move/zun", PickAndMove, path)->Unit(unit);
    benchmark::RegisterBenchmark("pick_move/load", LoadAsCurrent, path)->Unit(unit);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
