// The lent SHX stroker; see text_glyphs.h.
#include "platform/cad/text_glyphs.h"

#include <utility>

namespace zun::cad {
namespace {

ShxTextStroker& Lent() {
    static ShxTextStroker stroker;
    return stroker;
}

}  // namespace

void LendShxTextStroker(ShxTextStroker stroker) {
    Lent() = std::move(stroker);
}

bool StrokeShxText(const ShxTextRequest& request, std::vector<AcGePoint3dArray>& strokes) {
    const ShxTextStroker& stroker = Lent();
    return stroker && stroker(request, strokes);
}

}  // namespace zun::cad
