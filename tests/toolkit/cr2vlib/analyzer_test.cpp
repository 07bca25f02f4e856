// The analyser on chains built by hand, and on a traced stroke.
#include <gtest/gtest.h>

#include "toolkit/cr2vlib/vr_analyzer.h"
#include "toolkit/cr2vlib/vr_skeleton.h"
#include "toolkit/cr2vlib/vr_test_support.h"

namespace zun::cr2vlib::test {
namespace {

class Analyzer : public PoolTest {
protected:
    void SetUp() override {
        PoolTest::SetUp();
        param = vrCreateVrRecogParam(kVrCadType);
    }
    // A result of the given extent holding one chain of rightward steps with these values
    // (the first is the start node's, the last the end node's).
    VrTraceResult* OneChain(std::uint16_t extent, const std::vector<std::uint16_t>& values,
                            std::uint16_t startLinks = 1, std::uint16_t endLinks = 1) {
        auto* r = static_cast<VrTraceResult*>(kx::vrCalloc(1, sizeof(VrTraceResult)));
        r->xmax = static_cast<std::uint16_t>(extent - 1);
        r->ymax = static_cast<std::uint16_t>(extent - 1);
        VrTraceNode* s = vrNewTraceNode(0, 0, values.front());
        VrTraceNode* e = vrNewTraceNode(0, 0, values.back());
        VrChain* c = vrNewChain();
        c->startNode = s, c->endNode = e;
        c->steps[0] = VrStep{kVrHeadStep, values.front()};
        for (std::size_t k = 1; k < values.size(); ++k) vrAppendStep(c, 0, values[k]);
        c->stepCount = c->orthogonalSteps = static_cast<std::int32_t>(values.size() - 1);
        for (std::uint16_t k = 0; k < startLinks; ++k) vrAddNodeLink(s, c);
        for (std::uint16_t k = 0; k < endLinks; ++k) vrAddNodeLink(e, c);
        s->next = e;
        e->prev = s;
        r->firstNode = s;
        r->firstChain = c;
        return r;
    }
    static std::int32_t Marks(const VrChain* c) {
        std::int32_t n = 0;
        for (std::int32_t k = 1; k <= c->stepCount; ++k) n += vrHasStretchMark(c->steps[k]);
        return n;
    }
    VrRecogParam* param = nullptr;
};

TEST_F(Analyzer, ClassesBySizeAndWidth) {
    struct Case {
        const char* what;
        std::uint16_t extent;
        std::vector<std::uint16_t> values;
        std::uint16_t cls;
    };
    const std::vector<std::uint16_t> steady(40, 20);
    std::vector<std::uint16_t> wide(40, 170);  // half width 17 pixels: beyond 32 / 2
    const Case cases[] = {
        {"text sized", 20, {200, 200}, analysis_class::kSteady},
        {"small, thin", 40, {10, 20, 20, 20}, analysis_class::kSteady},
        {"small, stub", 40, {14, 14}, analysis_class::kIrregular},
        {"large, steady", 200, steady, analysis_class::kSteady},
        {"large, too wide", 200, wide, analysis_class::kIrregular},
        {"large, stub", 200, {60, 60, 60, 60, 60}, analysis_class::kIrregular},
        {"large, few samples",
         200,
         {10, 20, 40, 60, 80, 100, 120, 140, 10},
         analysis_class::kIrregular},
    };
    for (const Case& c : cases) {
        VrTraceResult* r = OneChain(c.extent, c.values);
        VrAnalyzer(r, param);
        EXPECT_EQ(vrAnalysisClass(r->firstChain), c.cls) << c.what;
        EXPECT_EQ(Marks(r->firstChain), 0) << c.what;
        vrFreeTraceResult(r);
    }
}

TEST_F(Analyzer, StrokeIntoAJunctionGetsOneMarkAtTheReach) {
    // Steady width 2 pixels, widening into a junction of value 60 at its end.
    std::vector<std::uint16_t> values(60, 20);
    for (std::uint16_t v : {30, 40, 50, 60}) values.push_back(v);
    VrTraceResult* r = OneChain(200, values, 1, 3);
    VrAnalyzer(r, param);
    const VrChain* c = r->firstChain;
    EXPECT_EQ(vrAnalysisClass(c), analysis_class::kSteady);
    ASSERT_EQ(Marks(c), 1);
    std::int32_t at = 0;
    for (std::int32_t k = 1; k <= c->stepCount; ++k)
        if (vrHasStretchMark(c->steps[k])) at = k;
    // 72 % of 60 is 43 tenths: the fifth step from the end exceeds it.
    EXPECT_EQ(at, c->stepCount - 4);
    vrFreeTraceResult(r);
}

TEST_F(Analyzer, TaperedEndsGetRampMarksBesideTheStretch) {
    // Free ends widening away from a steady middle: 60 50 40 30, then forty steps of 20, then
    // 30 40 50 60. The band of the mode (2 pixels) is 0..3 pixels, so the stretch runs from
    // step 3 to step 44, both 30; step 45 leaves it, but its direction word is 0, so the mark
    // goes on step 44.
    std::vector<std::uint16_t> values = {60, 50, 40, 30};
    values.insert(values.end(), 40, 20);
    for (std::uint16_t v : {30, 40, 50, 60}) values.push_back(v);
    VrTraceResult* r = OneChain(200, values);
    VrAnalyzer(r, param);
    const VrChain* c = r->firstChain;
    EXPECT_EQ(vrAnalysisClass(c), analysis_class::kStretched);
    std::vector<std::int32_t> stretch, ramp;
    for (std::int32_t k = 1; k <= c->stepCount; ++k) {
        if (vrHasStretchMark(c->steps[k])) stretch.push_back(k);
        if (c->steps[k].value & kVrRampMark) ramp.push_back(k);
    }
    EXPECT_EQ(stretch, (std::vector<std::int32_t>{3, 44}));
    // Before the start (value 30) the ramp walks back toward the largest value before it, 50,
    // and stops there: step 2 only. After the end (the step before it is 20) the end step itself
    // and the steps up to a length of 20 are marked: 44, 45 and 46.
    EXPECT_EQ(ramp, (std::vector<std::int32_t>{2, 44, 45, 46}));
    vrFreeTraceResult(r);
}

}  // namespace
}  // namespace zun::cr2vlib::test
