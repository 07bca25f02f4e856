// Best-link selection: a segment keeps the owner whose fit rests on the most pixels.
#include "toolkit/cr2vlib/junctions/junction_fixture.h"

namespace zun::cr2vlib::test {
namespace {

class BestLinks : public JunctionTest {
protected:
    VrRecord* Owner(std::uint32_t pixels) {
        VrRecord* o = Make(kVrDesegLine);
        if (pixels) {
            o->regres = V_Create_regres();
            o->regres->n = pixels;
        }
        return o;
    }
    VrRecord* Segment(std::uint16_t kind, std::uint16_t marks, std::vector<VrRecord*> owners) {
        VrRecord* s = Make(kind);
        s->type |= marks;
        for (std::size_t i = 0; i < owners.size(); ++i) s->owners[i] = owners[i];
        return s;
    }
};

TEST_F(BestLinks, KeepsTheBestSupportedOwnerOfMarkedSegments) {
    VrRecord* o40 = Owner(40);
    VrRecord* o90a = Owner(90);
    VrRecord* o90b = Owner(90);
    VrRecord* none = Owner(0);
    struct Case {
        const char* what;
        VrRecord* segment;
        VrRecord* kept;
        VrRecord* second;  // expected in slot 1 afterwards
    };
    const Case cases[] = {
        {"40, 90, 90 keeps the first 90", Segment(kVrLine, type_bits::kAbsorbed, {o40, o90a, o90b}),
         o90a, nullptr},
        {"flat curve, other mark", Segment(kVrFlatCurve, type_bits::kAbsorbedOwner, {o40, o90b}),
         o90b, nullptr},
        {"arc", Segment(kVrArc, type_bits::kAbsorbed, {o90a, o40}), o90a, nullptr},
        {"no support keeps the first", Segment(kVrLine, type_bits::kAbsorbed, {none, none}), none,
         nullptr},
        {"one owner stays", Segment(kVrLine, type_bits::kAbsorbed, {o40}), o40, nullptr},
        {"unmarked is not touched", Segment(kVrLine, 0, {o40, o90a}), o40, o90a},
        {"circles are not examined", Segment(kVrCircle, type_bits::kAbsorbed, {o40, o90a}), o40,
         o90a},
    };
    jpSelectBestLinks();
    for (const Case& c : cases) {
        EXPECT_EQ(c.segment->owners[0], c.kept) << c.what;
        EXPECT_EQ(c.segment->owners[1], c.second) << c.what;
    }
}

}  // namespace
}  // namespace zun::cr2vlib::test
