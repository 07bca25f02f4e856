// The dialog options kept between commands; see dialog_options.h.
#include "shell/dialog_options.h"

VectorizeOptionsState& VectorizeOptions() {
    static VectorizeOptionsState state;
    return state;
}

RasterizeOptionsState& RasterizeOptions() {
    static RasterizeOptionsState state;
    return state;
}

ReferenceAngleListState& ReferenceAngleList() {
    static ReferenceAngleListState state;
    return state;
}
