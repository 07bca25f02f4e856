// The pick model against a plain bitmap: random window, outside-window and object picks with
// ADD, REMOVE, UNPICK and ALL must select exactly what a direct computation selects, CANCEL must
// give the image back exactly, and ERASE, MOVE and COPY must match, with UNDO toggling between
// the picture before and after the edit.
#include <random>

#include "edit_test_support.h"

namespace {

using namespace edit_test;

// The selection a sequence of picks should give, kept on plain bitmaps.
struct PickModel {
    Bitmap image;
    Bitmap selected;
    Bitmap before;  // the selection before the last pick
    Bitmap after;   // and after it
    bool add = true;
    bool undone = false;
    bool keepsRecord = true;  // an outside-window pick cannot be taken back

    explicit PickModel(const Bitmap& b)
        : image(b), selected(b.width, b.height), before(selected), after(selected) {}

    void Record(const Bitmap& next) {
        before = selected;
        selected = next;
        after = next;
        undone = false;
        keepsRecord = true;
    }
    void Window(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool outside) {
        Bitmap next = selected;
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x) {
                const bool in = x >= x0 && x <= x1 && y >= y0 && y <= y1;
                if (in == outside || !image.at(x, y)) continue;
                next.at(x, y) = add ? 1 : 0;
            }
        Record(next);
    }
    // The 8-connected component of the current slot (unselected pixels in ADD, selected in
    // REMOVE) through the seed.
    void Object(int32_t sx, int32_t sy) {
        auto inSlot = [&](int32_t x, int32_t y) {
            return image.at(x, y) && (add ? !selected.at(x, y) : selected.at(x, y) != 0);
        };
        Bitmap next = selected;
        if (!inSlot(sx, sy)) {
            Record(next);
            return;
        }
        Bitmap seen(image.width, image.height);
        std::vector<std::pair<int32_t, int32_t>> stack{{sx, sy}};
        seen.at(sx, sy) = 1;
        while (!stack.empty()) {
            auto [x, y] = stack.back();
            stack.pop_back();
            next.at(x, y) = add ? 1 : 0;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height) continue;
                    if (seen.at(nx, ny) || !inSlot(nx, ny)) continue;
                    seen.at(nx, ny) = 1;
                    stack.push_back({nx, ny});
                }
        }
        Record(next);
    }
    void All() {
        Bitmap next = add ? image : Bitmap(image.width, image.height);
        Record(next);
    }
    void Unpick() {
        undone = !undone;
        selected = undone ? before : after;
    }
};

Bitmap RandomPage(int32_t w, int32_t h, std::mt19937& rng) {
    Bitmap b(w, h);
    std::uniform_int_distribution<int32_t> px(0, w - 1), py(0, h - 1), len(1, 12);
    for (int32_t i = 0; i < w * h / 40; ++i) {
        const int32_t x = px(rng), y = py(rng), l = len(rng);
        const bool across = rng() % 2;
        for (int32_t k = 0; k < l; ++k) {
            const int32_t xx = across ? x + k : x, yy = across ? y : y + k;
            if (xx < w && yy < h) b.at(xx, yy) = 1;
        }
    }
    return b;
}

// The selection as the engine holds it: the selection slot in ADD, the current slot in REMOVE.
Bitmap EngineSelection(bool add) {
    auto& s = Session();
    return Read(add ? s.selection : s.current);
}

Bitmap Shifted(const Bitmap& b, int32_t dx, int32_t dy) {
    Bitmap out(b.width, b.height);
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) {
            const int32_t nx = x + dx, ny = y + dy;
            if (b.at(x, y) && nx >= 0 && ny >= 0 && nx < b.width && ny < b.height)
                out.at(nx, ny) = 1;
        }
    return out;
}

Bitmap Combine(const Bitmap& a, const Bitmap& b, bool keepA, bool orB) {
    Bitmap out(a.width, a.height);
    for (size_t i = 0; i < a.pixels.size(); ++i)
        out.pixels[i] = uint8_t((keepA ? a.pixels[i] : 0) | (orB ? b.pixels[i] : 0));
    return out;
}

// Runs a random pick sequence and checks the selection after every step.
void RandomPicks(PickModel& model, const Bitmap& page, std::mt19937& rng, int32_t steps) {
    EXPECT_EQ(Edit(REDIT_PICK_SELECT), 0);
    EXPECT_EQ(Edit(REDIT_ADD), 0);
    std::uniform_int_distribution<int32_t> px(0, page.width - 1), py(0, page.height - 1);
    int32_t picks = 0;
    for (int32_t step = 0; step < steps; ++step) {
        const int32_t kind = picks == 0 ? 0 : int32_t(rng() % 7);
        if (kind <= 1) {
            int32_t x0 = px(rng), x1 = px(rng), y0 = py(rng), y1 = py(rng);
            reditWindow w = Window(x0, y0, x1, y1);
            const bool outside = kind == 1;
            ASSERT_EQ(Edit(outside ? REDIT_OUTSIDE_WINDOW : REDIT_WINDOW, &w), 0);
            model.Window(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1),
                         outside);
            model.keepsRecord = !outside;
        } else if (kind == 2) {
            // An object pick on a black pixel of the current slot.
            Bitmap slot = Read(Session().current);
            std::vector<std::pair<int32_t, int32_t>> black;
            for (int32_t y = 0; y < slot.height; ++y)
                for (int32_t x = 0; x < slot.width; ++x)
                    if (slot.at(x, y)) black.push_back({x, y});
            if (black.empty()) continue;
            auto [x, y] = black[rng() % black.size()];
            reditPoint p;
            p.source = {double(x), double(y)};
            ASSERT_EQ(Edit(REDIT_OBJECT, &p), 0);
            model.Object(x, y);
        } else if (kind == 3) {
            ASSERT_EQ(Edit(REDIT_ALL), 0);
            model.All();
        } else if (kind == 4) {
            if (!model.keepsRecord) {
                ASSERT_EQ(Edit(REDIT_UNPICK), REDIT_CANNOT_UNPICK);
            } else {
                ASSERT_EQ(Edit(REDIT_UNPICK), 0);
                model.Unpick();
            }
        } else if (kind == 5) {
            ASSERT_EQ(Edit(REDIT_REMOVE), 0);
            model.add = false;
        } else {
            ASSERT_EQ(Edit(REDIT_ADD), 0);
            model.add = true;
        }
        if (kind <= 3) ++picks;
        // A pending "all" is folded at the next pick; until then only the model knows it.
        if (Session().lastPickOp == REDIT_ALL && !Session().lastPickUndone) continue;
        ASSERT_EQ(EngineSelection(model.add), model.selected) << "step " << step;
        ASSERT_EQ(Combine(Read(Session().current), Read(Session().selection), true, true), page)
            << "every black pixel is in one slot, step " << step;
    }
}

class PickModelTest : public ::testing::TestWithParam<std::pair<int32_t, int32_t>> {};

TEST_P(PickModelTest, RandomPicksThenCancelEraseMoveCopy) {
    const auto [w, h] = GetParam();
    std::mt19937 rng(uint32_t(w * 1000 + h));
    for (int32_t round = 0; round < 12; ++round) {
        const Bitmap page = RandomPage(w, h, rng);
        for (int32_t edit = 0; edit < 4; ++edit) {
            LoadImage(page);
            PickModel model(page);
            RandomPicks(model, page, rng, 10);
            if (HasFatalFailure()) return;
            if (Session().lastPickOp == REDIT_ALL && !Session().lastPickUndone) {
                // Fold the pending pick so that the selection can be read.
                reditWindow nothing = Window(0, 0, 0, 0);
                Edit(REDIT_WINDOW, &nothing);
                model.Window(0, 0, 0, 0, false);
            }
            const Bitmap selected = model.selected;
            Bitmap expected = page;
            if (edit == 0) {
                ASSERT_EQ(Edit(REDIT_CANCEL), 0);
                ASSERT_EQ(Current(), page) << "cancel restores exactly";
                continue;
            }
            if (edit == 1) {
                ASSERT_EQ(Edit(REDIT_ERASE), 0);
                expected = Combine(page, Combine(page, selected, true, false), true, false);
                for (size_t i = 0; i < expected.pixels.size(); ++i)
                    expected.pixels[i] = uint8_t(page.pixels[i] & !selected.pixels[i]);
            } else if (edit == 2) {
                reditMove move;
                move.from = {3.7, 2.2};
                move.to = {8.1, -1.5};  // (5, -3) after truncation
                ASSERT_EQ(Edit(REDIT_MOVE, &move), 0);
                Bitmap rest(page.width, page.height);
                for (size_t i = 0; i < rest.pixels.size(); ++i)
                    rest.pixels[i] = uint8_t(page.pixels[i] & !selected.pixels[i]);
                expected = Combine(rest, Shifted(selected, 5, -3), true, true);
            } else {
                reditCopy copy;
                copy.from = {0, 0};
                copy.to = {-4, 6};
                ASSERT_EQ(Edit(REDIT_COPY, &copy), 0);
                expected = Combine(page, Shifted(selected, -4, 6), true, true);
            }
            ASSERT_EQ(Current(), expected) << "edit " << edit;
            ASSERT_EQ(Edit(REDIT_UNDO), 0);
            ASSERT_EQ(Current(), page) << "undo gives the original, edit " << edit;
            ASSERT_EQ(Edit(REDIT_UNDO), 0);
            ASSERT_EQ(Current(), expected) << "a second undo the edit, edit " << edit;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PickModelTest,
                         ::testing::Values(std::pair{97, 70}, std::pair{128, 64}));

TEST(Picking, RemoveWithTheSameWindowGivesTheImageBack) {
    const Bitmap page = FromRows({"##..##..", "#..#..#.", "..####..", "#......#"});
    LoadImage(page);
    Edit(REDIT_PICK_SELECT);
    EXPECT_EQ(Edit(REDIT_REMOVE), REDIT_NOTHING_PICKED);
    Edit(REDIT_ADD);
    reditWindow w = Window(1, 0, 5, 3);
    ASSERT_EQ(Edit(REDIT_WINDOW, &w), 0);
    ASSERT_EQ(Edit(REDIT_REMOVE), 0);
    w = Window(1, 0, 5, 3);
    ASSERT_EQ(Edit(REDIT_WINDOW, &w), 0);
    EXPECT_EQ(Read(Session().current).Count(), 0) << "nothing selected";
    EXPECT_EQ(Read(Session().selection), page);
}

TEST(Picking, UnpickAfterOutsideWindowAndPreviousWithAPickOpen) {
    LoadImage(FromRows({"##..", "..##"}));
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    reditWindow w = Window(0, 0, 1, 1);
    ASSERT_EQ(Edit(REDIT_OUTSIDE_WINDOW, &w), 0);
    EXPECT_EQ(Read(Session().selection), FromRows({"....", "..##"}));
    EXPECT_EQ(Edit(REDIT_UNPICK), REDIT_CANNOT_UNPICK);
    EXPECT_EQ(Edit(REDIT_PREVIOUS), REDIT_PICK_IS_OPEN);
}

// A merge closes the pick and keeps its selection: a new pick sequence gives it back, and a
// merge made while removing still edits what is selected.
TEST(Picking, MergeKeepsTheSelectionForWhatFollows) {
    const Bitmap page = FromRows({"###.....###", "###.....###"});
    const Bitmap rightBox = FromRows({"........###", "........###"});
    {
        SCOPED_TRACE("merge, a new pick sequence, cancel");
        LoadImage(page);
        Edit(REDIT_PICK_SELECT);
        Edit(REDIT_ADD);
        reditWindow w = Window(0, 0, 3, 1);
        ASSERT_EQ(Edit(REDIT_WINDOW, &w), 0);
        ASSERT_EQ(Edit(REDIT_MERGE), 0);
        Edit(REDIT_PICK_SELECT);
        Edit(REDIT_ADD);
        w = Window(8, 0, 10, 1);
        ASSERT_EQ(Edit(REDIT_WINDOW, &w), 0);
        Edit(REDIT_CANCEL);
        EXPECT_EQ(Current(), page);
    }
    {
        SCOPED_TRACE("merge while removing, add, erase");
        LoadImage(page);
        Edit(REDIT_PICK_SELECT);
        Edit(REDIT_ADD);
        reditWindow w = Window(0, 0, 10, 1);
        ASSERT_EQ(Edit(REDIT_WINDOW, &w), 0);
        ASSERT_EQ(Edit(REDIT_REMOVE), 0);
        w = Window(8, 0, 10, 1);
        ASSERT_EQ(Edit(REDIT_WINDOW, &w), 0);
        ASSERT_EQ(Edit(REDIT_MERGE), 0);
        Edit(REDIT_ADD);
        ASSERT_EQ(Edit(REDIT_ERASE), 0);
        EXPECT_EQ(Current(), rightBox) << "the selected left box goes";
        Edit(REDIT_UNDO);
        EXPECT_EQ(Current(), page);
    }
    {
        SCOPED_TRACE("merge, cancel");
        LoadImage(page);
        Edit(REDIT_PICK_SELECT);
        Edit(REDIT_ADD);
        reditWindow w = Window(0, 0, 3, 1);
        ASSERT_EQ(Edit(REDIT_WINDOW, &w), 0);
        ASSERT_EQ(Edit(REDIT_MERGE), 0);
        Edit(REDIT_CANCEL);
        EXPECT_EQ(Current(), page);
        ASSERT_EQ(Edit(REDIT_PREVIOUS), REDIT_PICK_IS_OPEN);
        Edit(REDIT_PICK_SELECT);
        ASSERT_EQ(Edit(REDIT_PREVIOUS), 0);
        ASSERT_EQ(Edit(REDIT_ERASE), 0);
        EXPECT_EQ(Current(), rightBox) << "the cancelled selection is the previous one";
    }
}

TEST(SelectionEdits, MoveTruncatesEachCoordinateFirst) {
    const Bitmap page = FromRows({"#.......", "........"});
    for (auto [from, to, shift] : {std::tuple{10.9, 11.2, 1}, std::tuple{-0.5, 0.5, 0}}) {
        LoadImage(page);
        Edit(REDIT_PICK_SELECT);
        Edit(REDIT_ADD);
        reditWindow all = Window(0, 0, 7, 1);
        Edit(REDIT_WINDOW, &all);
        reditMove move;
        move.from = {from, 0};
        move.to = {to, 0};
        ASSERT_EQ(Edit(REDIT_MOVE, &move), 0);
        EXPECT_EQ(Current(), Shifted(page, shift, 0)) << from << " -> " << to;
    }
}

TEST(SelectionEdits, MoveOntoInkThenPreviousAndEraseBringsTheInkBack) {
    const Bitmap page = FromRows({"##....", "##..#.", "....#."});
    LoadImage(page);
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    reditWindow w = Window(0, 0, 1, 1);
    Edit(REDIT_WINDOW, &w);
    reditMove move;
    move.from = {0, 0};
    move.to = {3, 1};
    ASSERT_EQ(Edit(REDIT_MOVE, &move), 0);
    EXPECT_EQ(Current(), FromRows({"......", "...##.", "...##."}));
    Edit(REDIT_PICK_SELECT);
    ASSERT_EQ(Edit(REDIT_PREVIOUS), 0);
    ASSERT_EQ(Edit(REDIT_ERASE), 0);
    EXPECT_EQ(Current(), FromRows({"......", "....#.", "....#."}));
}

TEST(SelectionEdits, RectangularArrayMakesSixCopies) {
    Bitmap page(40, 20);
    page.at(1, 1) = page.at(2, 1) = 1;
    LoadImage(page);
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    reditWindow w = Window(0, 0, 4, 4);
    Edit(REDIT_WINDOW, &w);
    reditRectArray array;
    array.columns = 3;
    array.rows = 2;
    array.xStep = 10.7;  // truncated step by step: 10 and 10
    array.yStep = 8;
    ASSERT_EQ(Edit(REDIT_RECT_ARRAY, &array), 0);
    Bitmap expected(40, 20);
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t r = 0; r < 2; ++r)
            expected.at(1 + 10 * c, 1 + 8 * r) = expected.at(2 + 10 * c, 1 + 8 * r) = 1;
    EXPECT_EQ(Current(), expected);
    Edit(REDIT_UNDO);
    EXPECT_EQ(Current(), page);
}

TEST(SelectionEdits, PolarArrayCarriesCopiesAboutTheBasePoint) {
    Bitmap page(64, 64);
    page.at(30, 40) = 1;
    LoadImage(page);
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    reditWindow w = Window(28, 38, 32, 42);
    Edit(REDIT_WINDOW, &w);
    reditPolarArray polar;
    polar.items = 4;
    polar.basePoint = {30, 30};
    polar.dataPoint = {30, 40};  // sin(pi) is not quite 0 on the way
    polar.angle = 3.141592653589793 / 2;
    ASSERT_EQ(Edit(REDIT_POLAR_ARRAY, &polar), 0);
    Bitmap expected(64, 64);
    expected.at(40, 30) = expected.at(30, 20) = expected.at(20, 30) = expected.at(30, 40) = 1;
    EXPECT_EQ(Current(), expected);
}

TEST(SelectionEdits, EraseAfterAllClearsAndUndoRestores) {
    const Bitmap page = FromRows({"#..#", ".##."});
    LoadImage(page);
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    ASSERT_EQ(Edit(REDIT_ALL), 0);
    ASSERT_EQ(Edit(REDIT_ERASE), 0);
    EXPECT_EQ(Current().Count(), 0);
    Edit(REDIT_UNDO);
    EXPECT_EQ(Current(), page);
}

TEST(SelectionEdits, CancelAfterPickingEverythingLeavesTheExchangeForPrevious) {
    const Bitmap page = FromRows({"#..#", ".##."});
    LoadImage(page);
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    reditWindow w = Window(0, 0, 3, 1);
    Edit(REDIT_WINDOW, &w);
    ASSERT_EQ(Edit(REDIT_CANCEL), 0);
    EXPECT_EQ(Current(), page);
    EXPECT_TRUE(Session().exchange);
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    ASSERT_EQ(Edit(REDIT_PREVIOUS), 0);
    EXPECT_EQ(Read(Session().selection), page);
    // Taking the recalled selection back works although the bookkeeping cleared the flag.
    ASSERT_EQ(Edit(REDIT_UNPICK), 0);
    EXPECT_EQ(Read(Session().current), page);
}

}  // namespace
