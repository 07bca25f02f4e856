// Command scripts run through the real module in the real host, built from a catalogue of every
// command that works on a current image, its questions and what it does to the pixels.
//
// The sweep runs each command once for every question it asks, cancelling at that question, and
// once to its end. The random scripts draw commands from the whole catalogue, answer number and
// point questions now and then with absurd values (0, -1, 1e300, huge counts, points far off the
// page, raster snaps in front of points) and cut each command short after a random answer or
// after its first absurd one. After every command the host's image (written by GSAVE) must equal
// the toolkit's picture (written by GEXPORT); a command cancelled before it edits must have
// changed no pixel, and a command that never edits must never have changed one. The host must
// end by itself within the time limit, with no report from the sanitizers.
//
// The host refuses some absurd answers itself (a zero where zero is refused, a text that is no
// number) and a refused answer stops a script: the commands before it are checked, and a new
// script goes on from the command after it. Some random scripts end on such a text on purpose.
//
// ZUN_CHAOS_SCRIPTS=N (and ZUN_CHAOS_FIRST_SEED=S) runs N further random scripts from seed S.
// Pages are 600 x 400 pixels at 100 dpi attached at the origin, so a drawing unit is an inch and
// pixel (x, y) lies at (x / 100, 4 - y / 100).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "image/script_harness.h"

namespace {

using imagetest::MakePage;
using imagetest::Page;
using imagetest::ReadTiff;
using imagetest::RunResult;
using imagetest::WorkFolder;
using imagetest::WriteTiff;

constexpr int32_t kWidth = 600;
constexpr int32_t kHeight = 400;
constexpr double kDpi = 100;
// Debug builds under the sanitizers are slow; a host still running after this is taken as hung.
constexpr int32_t kTimeLimitSeconds = 600;
// A pick's own question goes back to the selection prompt on a cancel, so a command is given
// this many cancels; at the command prompt a cancel does nothing.
constexpr int32_t kCancels = 3;

bool HostBuilt() {
    return std::string(ZUN_TEST_ZUNCAD).size() > 0;
}

// ---- The test page ----

// Shapes of the page, in drawing units: a rule near the top, a ring, the upper half of a smaller
// ring, a row of letter-sized blobs, blocks on the left and single-pixel specks.
const char* const kRuleStart = "3.0,3.385";
const char* const kRuleEnd = "5.5,3.385";
const char* const kRing[3] = {"5.1,1.5", "4.5,2.1", "3.9,1.5"};
const char* const kRingDiameter[2] = {"3.9,1.5", "5.1,1.5"};
const char* const kArc[3] = {"2.75,0.7", "3.2,1.15", "3.65,0.7"};

bool OnRing(int32_t x, int32_t y, int32_t cx, int32_t cy, double r) {
    return std::fabs(std::hypot(x - cx, y - cy) - r) <= 1.5;
}

Page TestPage() {
    return MakePage(kWidth, kHeight, kDpi, [](int32_t x, int32_t y) {
        if (x < 240) return (x / 40 + y / 40) % 3 == 0;
        if (y >= 60 && y < 63 && x >= 260 && x < 580) return true;
        if (OnRing(x, y, 450, 250, 60)) return true;
        if (y < 330 && OnRing(x, y, 320, 330, 45)) return true;
        if (y >= 120 && y < 132 && x >= 260 && x < 560 && (x - 260) % 14 < 8) return true;
        return x % 37 == 5 && y % 29 == 7 && y > 140 && y < 180;
    });
}

// ---- The catalogue ----

enum class Ask {
    kPoint,     // a point, one of the answers; none given: a random point on the page
    kReal,      // a distance, an angle, a size or a pen width
    kCount,     // a whole number
    kPair,      // two factors written as x,y
    kWord,      // a keyword, a dialog line or an Enter that ends a loop: never absurd
    kText,      // a text typed for the pixels
    kPick,      // a raster selection, ended by Enter
    kEntities,  // a selection of CAD entities, ended by Enter
    kFile,      // a new file name with this extension (and this text in front)
};

struct Question {
    Ask ask;
    std::vector<std::string> answers;  // the sane answers, one chosen at random
};

enum class Effect {
    kAtEnd,     // edits only once its last question (or the one EditsAfter names) is answered
    kAsItGoes,  // may edit before its last question
    kNever,     // never changes a pixel
};

struct Recipe {
    Recipe(std::string label, std::string name, std::vector<Question> questions, Effect effect,
           bool inRandomScripts = true, std::vector<std::string> then = {})
        : label(std::move(label)),
          name(std::move(name)),
          questions(std::move(questions)),
          effect(effect),
          quiet(this->questions.size()),
          finding(0),
          inRandomScripts(inRandomScripts),
          then(std::move(then)) {}
    // For a command that edits at its end: the questions it asks first are answered before it
    // edits, the rest adjust what it did.
    Recipe& EditsAfter(size_t questions) {
        quiet = questions;
        return *this;
    }
    // The command needs raster under its first answers (a shape to trace, a selection to cut):
    // where it finds none it may end by itself or show a message box, and a shape it redrew
    // cannot be found again, so the sweep gives each cut a fresh page and random scripts cut it
    // at the latest after those answers.
    Recipe& FindsRasterWith(size_t questions) {
        finding = questions;
        return *this;
    }

    std::string label;  // the test's name: the command and its variant
    std::string name;   // the command
    std::vector<Question> questions;
    Effect effect;
    size_t quiet;          // questions answered before the first pixel may change (kAtEnd)
    size_t finding;        // questions that find the raster the command works on; 0 for none
    bool inRandomScripts;  // false: only in the sweep
    std::vector<std::string> then;  // lines run after the command, as a command of their own
};

// Names the recipe in test listings.
void PrintTo(const Recipe& recipe, std::ostream* out) {
    *out << recipe.name;
}

Question P(const std::string& fixed = "") {
    return {Ask::kPoint, fixed.empty() ? std::vector<std::string>{} : std::vector{fixed}};
}
Question Real(std::vector<std::string> answers) {
    return {Ask::kReal, std::move(answers)};
}
Question Count(std::vector<std::string> answers) {
    return {Ask::kCount, std::move(answers)};
}
Question Word(std::vector<std::string> answers) {
    return {Ask::kWord, std::move(answers)};
}
Question Enter() {
    return {Ask::kWord, {""}};
}
Question Pick() {
    return {Ask::kPick, {}};
}
// A pick that takes windows, polygons and objects, but not the whole image.
Question PickWithoutAll() {
    return {Ask::kPick, {"no ALl"}};
}

std::vector<Recipe> Catalogue() {
    using E = Effect;
    const Question pen = Real({"0.02", "0.05", ""});
    const Question yesNo = Word({"Y", "N"});
    return {
        {"Erase", "GERASE", {Pick()}, E::kAtEnd},
        {"Copy", "GCOPY", {Pick(), P(), P()}, E::kAtEnd},
        {"Move", "GMOVE", {Pick(), P(), P()}, E::kAtEnd},
        Recipe("MultipleCopy", "GMCOPY", {Pick(), P(), P(), P(), Enter()}, E::kAtEnd).EditsAfter(3),
        {"Rotate", "GROTATE", {Pick(), P(), Real({"30", "90", "315"}), yesNo}, E::kAtEnd},
        {"Scale", "GSCALE", {Pick(), P(), {Ask::kPair, {"0.5,0.5", "1.5,1"}}}, E::kAtEnd},
        {"Mirror", "GMIRROR", {Pick(), P(), Real({"90", "45"}), yesNo}, E::kAtEnd},
        {"ArrayRectangular",
         "GARRAY",
         {Pick(), Word({"R"}), Count({"2", "3"}), Count({"2"}), Real({"0.5"}), Real({"0.3"})},
         E::kAtEnd},
        {"ArrayPolar",
         "GARRAY",
         {Pick(), Word({"P"}), P(), Count({"3", "4"}), Real({"360", "180"}), Word({"Y"})},
         E::kAtEnd},
        // Items that are not rotated ask for their base point.
        {"ArrayPolarUnrotated",
         "GARRAY",
         {Pick(), Word({"P"}), P(), Count({"3", "4"}), Real({"360", "-90"}), Word({"N"}), P()},
         E::kAtEnd},
        // An empty selection or window brings a message box.
        Recipe("CutToBuffer", "GCUT", {Word({"CU"}), Pick(), P(), P(), Word({"B"})}, E::kAtEnd)
            .FindsRasterWith(4),
        Recipe("CopyToFile", "GCUT",
               {Word({"CO"}), Pick(), P(), P(), Word({"F"}), {Ask::kFile, {".tif"}}}, E::kNever)
            .FindsRasterWith(4),
        // The paste is placed at the insertion point; the last question only adjusts it.
        Recipe("PasteBuffer", "GPASTE", {Word({"B"}), P(), Enter()}, E::kAtEnd).EditsAfter(2),
        Recipe("PasteFile", "GPASTE", {Word({"F"}), Word({"stamp.tif"}), P(), Enter()}, E::kAtEnd)
            .EditsAfter(3),
        Recipe("Slice", "GSLICE", {P(), P(), P(), P(), Enter()}, E::kAtEnd).EditsAfter(2),
        {"Rub", "GRUB", {{Ask::kEntities, {}}}, E::kAtEnd},
        // The shape commands trace a shape of the page, redraw it and ask for the next one.
        Recipe("Change", "GCHANGE", {Word({"L"}), P(kRuleStart), P(kRuleEnd), P(), Enter()},
               E::kAtEnd)
            .EditsAfter(4)
            .FindsRasterWith(3),
        Recipe("ChangeLine", "GCLINE", {P(kRuleStart), P(kRuleEnd), P(), Enter()}, E::kAtEnd)
            .EditsAfter(3)
            .FindsRasterWith(2),
        Recipe("ChangeArc", "GCARC", {P(kArc[0]), P(kArc[1]), P(kArc[2]), P(), P(), Enter()},
               E::kAtEnd)
            .EditsAfter(5)
            .FindsRasterWith(3),
        Recipe("ChangeCircle", "GCCIRCLE",
               {P(kRing[0]), P(kRing[1]), P(kRing[2]), Real({"0.4"}), Enter()}, E::kAtEnd)
            .EditsAfter(4)
            .FindsRasterWith(3),
        Recipe("ChangeCircleByDiameter", "GCCIRCLE2P",
               {P(kRingDiameter[0]), P(kRingDiameter[1]), Real({"0.4", "0.7"}), Enter()}, E::kAtEnd)
            .EditsAfter(3)
            .FindsRasterWith(2),
        Recipe("Offset", "GOFFSET", {Real({"0.3"}), P(kRuleStart), P(kRuleEnd), P("4,3"), Enter()},
               E::kAtEnd)
            .EditsAfter(4)
            .FindsRasterWith(3),
        // A page under 20 pixels either way brings a message box: the corners keep it larger.
        {"Crop",
         "GCROP",
         {{Ask::kPoint, {"0.2,0.2", "1.5,0.5"}}, {Ask::kPoint, {"5.8,3.8", "4,3"}}},
         E::kAtEnd},
        {"Flip", "GREFLCT", {Word({"H", "V"})}, E::kAtEnd},
        {"Turn", "GTURN", {Word({"90", "180", "270"})}, E::kAtEnd},
        {"Invert", "GINVERT", {}, E::kAtEnd},
        {"Resize", "GRESIZE", {P("0,0"), {Ask::kPoint, {"7,5", "5,3", "6.5,2"}}}, E::kAtEnd},
        {"DeskewByLine", "GDESKEW", {Pick(), P(kRuleStart), P("5.5,3.3")}, E::kAtEnd},
        {"AutoDeskew", "GADESKEW", {}, E::kAtEnd},
        {"AutoClean", "GACLEAN", {}, E::kAtEnd},
        // The clean-up straightens the page before it shows what it would take away; giving the
        // selection up puts the taken pixels back but keeps the page straightened.
        Recipe("CleanShowingNoise", "GCLEANIOP", {Enter()}, E::kAtEnd).EditsAfter(0),
        {"Speckles",
         "GSPECKL",
         {Real({"0.06", "0.03"}), Word({"B", "W"}), PickWithoutAll()},
         E::kAtEnd},
        {"Edges", "GEDGE", {Pick()}, E::kAtEnd},
        {"Warp", "GWARP", {Count({"2"}), P(), P(), P(), P()}, E::kAtEnd},
        Recipe("Lines", "GLINE", {pen, P(), P(), P(), Enter()}, E::kAtEnd).EditsAfter(3),
        Recipe("SingleLines", "GLINE2", {pen, P(), P(), P(), P(), Enter()}, E::kAtEnd)
            .EditsAfter(3),
        {"Arc", "GARC", {pen, P(), P(), P()}, E::kAtEnd},
        {"Circle", "GCIRCLE", {pen, P(), Real({"0.5", "0.2"})}, E::kAtEnd},
        {"Rectangle", "GRECTANGLE", {pen, P(), P()}, E::kAtEnd},
        {"RotatedRectangle", "GROTRECTANGLE", {pen, P(), P(), P()}, E::kAtEnd},
        {"Text",
         "GTEXT",
         {P(), Real({"0.3", "0.5"}), Real({"0", "30"}), {Ask::kText, {"AB", "Zun 42"}}, Enter()},
         E::kAtEnd},
        // The window must hold raster; an empty one brings a message box and asks again.
        Recipe("ReplaceText", "GCTEXT",
               {P("2.6,2.6"),
                P("5.7,2.6"),
                P("5.7,2.9"),
                Enter(),
                Real({"0.2"}),
                {Ask::kText, {"XY"}},
                Enter()},
               E::kAtEnd)
            .FindsRasterWith(3),
        {"HybridMode", "GHYBRIDMODE", {Word({"0", "1", ""})}, E::kNever},
        {"BurnEntities", "GRASTER", {{Ask::kEntities, {}}, pen, yesNo}, E::kAtEnd},
        {"BurnAll", "GBURN", {pen, yesNo}, E::kAtEnd},
        // Rectify and the map angles would ask for angles and lines of their own. Vectorising
        // by arcs (outlines) asks how to write curves and how much to smooth them instead.
        {"Vectorise",
         "GCONVRT",
         {Pick(), Word({"L"}), Word({"C", "N"}), Word({"N"}), Word({"N"}), yesNo, yesNo, yesNo,
          Real({"18", "5"}), Real({"0"}), yesNo},
         E::kAtEnd},
        {"VectoriseByArcs",
         "GCONVRT",
         {Pick(), Word({"A"}), Word({"N"}), Word({"P", "S"}), Count({"8", "1"}), Real({"0"}),
          yesNo},
         E::kAtEnd},
        {"VectoriseOutlines", "GECONVRT", {Pick(), Word({"L"}), Real({"0"}), yesNo}, E::kAtEnd},
        {"VectoriseOutlinesByArcs",
         "GECONVRT",
         {Pick(), Word({"A"}), Word({"P", "S"}), Count({"8", "1"}), Real({"0"}), yesNo},
         E::kAtEnd},
        {"Smooth", "GSMOOTH", {Pick(), Word({"L"}), Word({"C", "N"}), Word({"A"})}, E::kAtEnd},
        {"SmoothByArcs",
         "GSMOOTH",
         {Pick(), Word({"A"}), Word({"A"}), Count({"5", "9"})},
         E::kAtEnd},
        Recipe("Trace", "GTRACE", {Word({"L"}), P(kRuleStart), P(kRuleEnd), Enter()}, E::kNever)
            .FindsRasterWith(3),
        Recipe("TraceAndErase", "GVECTOR", {Word({"L"}), P(kRuleStart), P(kRuleEnd), Enter()},
               E::kAtEnd)
            .EditsAfter(3)
            .FindsRasterWith(3),
        {"ReadText", "GTCONVRT", {Pick()}, E::kAtEnd},
        {"Train", "GTRAIN", {Word({"ok"})}, E::kNever},
        {"Undo", "GUNDO", {}, E::kAsItGoes},
        {"Info", "GINFO", {Enter()}, E::kNever},
        {"Save", "GSAVE", {{Ask::kFile, {".tif"}}}, E::kNever},
        {"Export",
         "GEXPORT",
         {{Ask::kFile, {".cg4", "file = "}}, Word({"type = 1", "type = 4"}), Word({"accept"})},
         E::kNever},
        {"Inactive", "GINACTIVE", {}, E::kNever, true, {"GACTIVE"}},
        // Running raster snaps would make every later point ask again where they find nothing.
        {"RasterSnaps", "GOSNAP", {Word({"END", "END,MIDARC", "OFF", ""})}, E::kNever, false},
        {"AutoSnap", "GAUTOSNAP", {Word({"0", "1", ""})}, E::kNever, false},
        {"Coordinates", "GCOORDS", {Real({"1"}), Real({"1.25"}), P("0,0")}, E::kNever, false},
        // The colour commands point to GACTIVE; the notices only print.
        {"ColourFilter", "GFILTER", {Word({"ok"})}, E::kNever},
        {"ColourReduce", "GREDUCE", {Word({"ok"})}, E::kNever},
        {"ColourSeparate", "GSEPARATE", {Word({"ok"})}, E::kNever},
        {"ColourBitonal", "GBITONAL", {Word({"ok"})}, E::kNever},
        {"NoticeScan", "GSCAN", {}, E::kNever},
        {"NoticePerpendicularSnap", "RPER", {}, E::kNever},
        {"TestPlot", "TESTPLOT", {}, E::kNever},
    };
}

// ---- Answers ----

const char* const kAbsurdReals[] = {"0",    "-1",   "1e300",      "-1e300", "1e-300",
                                    "-0.0", "1e18", "4294967296", "-7e15",  "0.0000001"};
const char* const kAbsurdCounts[] = {"0", "-1", "2147483647", "-2147483648", "99999", "1000000"};
const char* const kAbsurdPoints[] = {"1e300,1e300",       "-1e300,-1e300", "0,0",  "-1,-1",
                                     "99999999,99999999", "1e-300,1e-300", "-7,2", "6,1e300",
                                     "3,-40000",          "1e15,-1e15"};
const char* const kAbsurdPairs[] = {"0,0",           "-1,-1",    "1e300,1e300",
                                    "1e-300,1e-300", "1e6,1e-6", "-1e300,1"};
// Texts that are no number: the host refuses them and the script stops there.
const char* const kRefusedNumbers[] = {"nan", "inf", "-inf", "1e999", "12abc", "0x1p3"};
// Transparent raster snaps that may stand in front of a point.
const char* const kSnaps[] = {"'REND", "'RNEA", "'REDGE", "'RINT", "'RNONE"};

// One answer: its lines (a snap and its point, a pick's keyword, points and Enter) and whether
// it is absurd.
struct Answer {
    std::vector<std::string> lines;
    bool absurd = false;
};

class Answers {
public:
    Answers(uint32_t seed, double absurdShare) : random_(seed), absurdShare_(absurdShare) {}

    Answer For(const Question& q) {
        switch (q.ask) {
            case Ask::kPoint:
                return PointAnswer(q);
            case Ask::kReal:
                return Number(q, kAbsurdReals);
            case Ask::kCount:
                return Number(q, kAbsurdCounts);
            case Ask::kPair:
                return Number(q, kAbsurdPairs);
            case Ask::kWord:
            case Ask::kText:
                return {{Choose(q.answers)}};
            case Ask::kFile:
                return {{(q.answers.size() > 1 ? q.answers[1] : "") + "out" +
                         std::to_string(++files_) + q.answers[0]}};
            case Ask::kEntities:
                return {{"W", "-1,-1", "7,5", ""}};
            case Ask::kPick:
                return PickAnswer(q.answers.empty());
        }
        return {};
    }

    // A point on the page, in inches, off the pixel edges.
    std::string PagePoint() {
        std::uniform_int_distribution<int32_t> x(20, 580), y(20, 380);
        char text[32];
        std::snprintf(text, sizeof text, "%.3f,%.3f", x(random_) / 100.0 + 0.005,
                      y(random_) / 100.0 + 0.005);
        return text;
    }

    bool OneIn(int32_t n) { return std::uniform_int_distribution<int32_t>(1, n)(random_) == 1; }
    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    template <size_t N>
    const char* Choose(const char* const (&options)[N]) {
        return options[Below(N)];
    }

private:
    std::string Choose(const std::vector<std::string>& options) {
        return options[Below(options.size())];
    }

    bool Absurd() { return std::bernoulli_distribution(absurdShare_)(random_); }

    template <size_t N>
    Answer Number(const Question& q, const char* const (&absurd)[N]) {
        if (Absurd()) return {{Choose(absurd)}, true};
        return {{Choose(q.answers)}};
    }

    std::string AnyPoint(bool* absurd) {
        if (Absurd()) {
            *absurd = true;
            return Choose(kAbsurdPoints);
        }
        return PagePoint();
    }

    Answer PointAnswer(const Question& q) {
        Answer a;
        // A snap that finds nothing asks again, like an absurd answer the command cannot use.
        if (absurdShare_ > 0 && OneIn(8)) {
            a.lines.push_back(Choose(kSnaps));
            a.absurd = true;
        }
        if (!q.answers.empty() && !Absurd())
            a.lines.push_back(Choose(q.answers));
        else
            a.lines.push_back(AnyPoint(&a.absurd));
        return a;
    }

    Answer PickAnswer(bool all) {
        Answer a;
        switch (Below(all ? 5 : 4)) {
            case 0:
                a.lines = {"W", AnyPoint(&a.absurd), AnyPoint(&a.absurd)};
                break;
            case 1:
                a.lines = {"CR", AnyPoint(&a.absurd), AnyPoint(&a.absurd)};
                break;
            case 2:
                a.lines = {"WP", AnyPoint(&a.absurd), AnyPoint(&a.absurd), AnyPoint(&a.absurd), ""};
                break;
            case 3:
                a.lines = {"O", AnyPoint(&a.absurd)};
                break;
            default:
                a.lines = {"AL"};
                break;
        }
        a.lines.push_back("");
        return a;
    }

    std::mt19937 random_;
    double absurdShare_;
    int32_t files_ = 0;
};

// A command written out: its lines and the number of lines up to and including its first absurd
// answer (all of them when it has none).
struct Written {
    std::vector<std::string> lines;
    std::vector<bool> absurd;  // for each line: part of an absurd answer
    size_t throughFirstAbsurd;
    size_t throughQuiet;    // lines up to the answer after which the command may edit
    size_t throughFinding;  // lines up to the answer that finds its raster (all for none)
};

Written Write(const Recipe& recipe, Answers& answers) {
    Written w{{recipe.name}, {false}, 0, 0, 0};
    for (size_t i = 0; i < recipe.questions.size(); ++i) {
        if (i == recipe.quiet) w.throughQuiet = w.lines.size();
        if (recipe.finding > 0 && i == recipe.finding) w.throughFinding = w.lines.size();
        const Answer a = answers.For(recipe.questions[i]);
        w.lines.insert(w.lines.end(), a.lines.begin(), a.lines.end());
        w.absurd.insert(w.absurd.end(), a.lines.size(), a.absurd);
        if (a.absurd && w.throughFirstAbsurd == 0) w.throughFirstAbsurd = w.lines.size();
    }
    if (recipe.quiet >= recipe.questions.size()) w.throughQuiet = w.lines.size();
    if (w.throughFinding == 0) w.throughFinding = w.lines.size();
    if (w.throughFirstAbsurd == 0) w.throughFirstAbsurd = w.lines.size();
    return w;
}

// ---- Scripts and their checks ----

// One command of a script and how many of its lines are given.
struct Piece {
    const Recipe* recipe;
    Written written;
    size_t given;
};

// What one step of a script must show.
struct Step {
    std::string story;         // the command and how much of it was given
    bool keepsPixels = false;  // no pixel may differ from the step before
    size_t firstLine = 0;      // the script lines of the command (0-based), its end excluded
    size_t endLine = 0;
    std::vector<bool> absurd;  // for each of those lines: part of an absurd answer
};

class ScriptBuilder {
public:
    ScriptBuilder() {
        // A line to rub and burn, a paste buffer to paste, and text recognition set up.
        lines_ = {"GATTACH", "page.tif", "GACTIVE", "LINE", "0.5,0.5",  "5.5,3.5",
                  "",        "GCUT",     "CO",      "W",    "0.1,0.1",  "1,1",
                  "",        "0.1,0.1",  "1,1",     "B",    "GTCONFIG", "threshold = 0",
                  "accept"};
        AppendCheck();
    }

    // The given lines of the command, cancels when it was cut short, and a check.
    void Add(const Piece& piece) {
        const Recipe& recipe = *piece.recipe;
        const Written& w = piece.written;
        Step step;
        step.firstLine = lines_.size();
        lines_.insert(lines_.end(), w.lines.begin(), w.lines.begin() + piece.given);
        step.absurd.assign(w.absurd.begin(), w.absurd.begin() + piece.given);
        // After an absurd answer the command may show a message box even when it had all its
        // answers; a cancel closes the box.
        const bool absurd =
            std::find(step.absurd.begin(), step.absurd.end(), true) != step.absurd.end();
        if (piece.given < w.lines.size() || absurd) lines_.insert(lines_.end(), kCancels, "^C");
        lines_.insert(lines_.end(), recipe.then.begin(), recipe.then.end());
        step.endLine = lines_.size();
        step.absurd.resize(step.endLine - step.firstLine, false);
        std::ostringstream story;
        story << recipe.label << " " << piece.given << "/" << w.lines.size() << ":";
        for (size_t i = 0; i < piece.given; ++i) story << " [" << w.lines[i] << "]";
        step.story = story.str();
        const bool quiet = piece.given < w.throughQuiet;
        step.keepsPixels =
            recipe.effect == Effect::kNever || (quiet && recipe.effect == Effect::kAtEnd);
        steps_.push_back(std::move(step));
        AppendCheck();
    }

    const std::vector<std::string>& Lines() const { return lines_; }
    const std::vector<Step>& Steps() const { return steps_; }

private:
    // Writes the host's image (GSAVE) and the toolkit's picture (GEXPORT as a G4 TIFF) to files
    // of the step's number.
    void AppendCheck() {
        const std::string n = std::to_string(steps_.size());
        lines_.insert(lines_.end(), {"GSAVE", "host" + n + ".tif", "GEXPORT",
                                     "file = picture" + n + ".tif", "type = 4", "accept"});
    }

    std::vector<std::string> lines_;
    std::vector<Step> steps_;
};

bool SanitizerSpoke(const std::string& output) {
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                             "runtime error:", "AddressSanitizer:DEADLYSIGNAL"})
        if (output.find(mark) != std::string::npos) return true;
    return false;
}

// The last lines of the transcript, for a failure message.
std::string Tail(const std::string& output) {
    constexpr size_t kShown = 4000;
    return output.size() <= kShown ? output : output.substr(output.size() - kShown);
}

// The script line (0-based) of the answer that stopped the job, or -1.
int64_t RefusedLine(const std::string& output) {
    const std::string mark = "test.scr:";
    const size_t refused = output.find(": refused answer");
    if (refused == std::string::npos) return -1;
    const size_t at = output.rfind(mark, refused);
    if (at == std::string::npos) return -1;
    return std::strtoll(output.c_str() + at + mark.size(), nullptr, 10) - 1;
}

// Checks the steps that ran; false when a fatal check failed.
bool CheckSteps(const WorkFolder& folder, const std::vector<Step>& steps, size_t ran,
                const std::string& output) {
    Page before = ReadTiff(folder / "host0.tif");
    for (size_t i = 0; i < ran; ++i) {
        SCOPED_TRACE(steps[i].story);
        const std::string n = std::to_string(i + 1);
        if (!std::filesystem::exists(folder / ("host" + n + ".tif"))) {
            ADD_FAILURE() << "the command was still asking after its cancels\n" << Tail(output);
            return false;
        }
        const Page host = ReadTiff(folder / ("host" + n + ".tif"));
        const Page picture = ReadTiff(folder / ("picture" + n + ".tif"));
        if (host.width != picture.width || host.height != picture.height) {
            ADD_FAILURE() << "the host's image is " << host.width << " x " << host.height
                          << ", the picture " << picture.width << " x " << picture.height;
            return false;
        }
        EXPECT_EQ(host.CountDifferences(picture), 0) << "the host's image left the picture";
        if (steps[i].keepsPixels) {
            EXPECT_EQ(host.CountDifferences(before), 0) << "a cancelled command changed pixels";
        }
        before = host;
    }
    return true;
}

// Runs the pieces from `first` on as one script and checks every step. A job stopped by the
// host's refusal of an absurd answer is checked up to that command and goes on with a new script
// from the next one.
void RunPieces(const std::string& name, const std::vector<Piece>& pieces, size_t first = 0) {
    while (first < pieces.size()) {
        ScriptBuilder script;
        for (size_t i = first; i < pieces.size(); ++i) script.Add(pieces[i]);
        WorkFolder folder(name + "-" + std::to_string(first));
        WriteTiff(TestPage(), folder / "page.tif");
        WriteTiff(MakePage(40, 30, kDpi, [](int32_t x, int32_t y) { return (x + y) % 5 == 0; }),
                  folder / "stamp.tif");
        folder.SetTimeLimit(kTimeLimitSeconds);
        const RunResult run = folder.Run(script.Lines());
        ASSERT_FALSE(run.timedOut) << "the host hung\n" << Tail(run.output);
        ASSERT_FALSE(SanitizerSpoke(run.output)) << Tail(run.output);
        const std::vector<Step>& steps = script.Steps();
        if (run.exitStatus == 0) {
            CheckSteps(folder, steps, steps.size(), run.output);
            return;
        }
        ASSERT_EQ(run.exitStatus, 1) << Tail(run.output);
        // Only an absurd answer may be refused; the commands before it are checked.
        const int64_t line = RefusedLine(run.output);
        size_t stopped = 0;
        while (stopped < steps.size() && static_cast<int64_t>(steps[stopped].endLine) <= line)
            ++stopped;
        ASSERT_LT(stopped, steps.size()) << Tail(run.output);
        const Step& step = steps[stopped];
        ASSERT_GE(line, static_cast<int64_t>(step.firstLine)) << Tail(run.output);
        ASSERT_TRUE(step.absurd[static_cast<size_t>(line) - step.firstLine]) << step.story << "\n"
                                                                             << Tail(run.output);
        if (!CheckSteps(folder, steps, stopped, run.output)) return;
        first += stopped + 1;
    }
}

// ---- The sweep: every question of every command cancelled in turn ----

class CancelSweep : public ::testing::TestWithParam<Recipe> {};

TEST_P(CancelSweep, EveryQuestionCancelledInTurnLeavesHostAndPictureAlike) {
    if (!HostBuilt()) GTEST_SKIP() << "the host and the module are not built here";
    const Recipe& recipe = GetParam();
    Answers answers(1, 0.0);
    const Written w = Write(recipe, answers);
    std::vector<Piece> pieces;
    for (size_t given = 1; given <= w.lines.size(); ++given) pieces.push_back({&recipe, w, given});
    if (recipe.finding == 0) {
        RunPieces("chaos-sweep-" + recipe.label, pieces);
        return;
    }
    for (size_t i = 0; i < pieces.size() && !HasFatalFailure(); ++i)
        RunPieces("chaos-sweep-" + recipe.label + "-" + std::to_string(i), {pieces[i]});
}

INSTANTIATE_TEST_SUITE_P(Commands, CancelSweep, ::testing::ValuesIn(Catalogue()),
                         [](const ::testing::TestParamInfo<Recipe>& info) {
                             return info.param.label;
                         });

// ---- Inputs that once failed, kept as they were found ----

struct KeptCase {
    const char* label;
    std::vector<std::string> lines;  // the command, its answers and the cancels that ended it
    Effect effect = Effect::kNever;  // kAsItGoes: it draws what of its shape lies on the page
};

const KeptCase kKeptCases[] = {
    // Points far off the page made circles whose ring overflowed 32-bit pixels.
    {"CircleByDiameterToFarPoint", {"GCCIRCLE2P", "3.9,1.5", "6,1e300", "^C", "^C", "^C"}},
    {"CircleThroughFarPoint", {"GCCIRCLE", "5.1,1.5", "4.5,2.1", "1e300,-1e300", "^C", "^C"}},
    {"ArcThroughFarPoint", {"GCARC", "2.75,0.7", "3.2,1.15", "1e15,-1e15", "^C", "^C", "^C"}},
    // Far corners made fat lines and line corridors that overflowed 32-bit pixels.
    {"RectangleToFarCorner",
     {"GRECTANGLE", "0.02", "3.505,2.845", "-1e300,-1e300", "^C"},
     Effect::kAsItGoes},
    {"RotatedRectangleToFarWidth",
     {"GROTRECTANGLE", "0.05", "2.305,1.555", "2.485,1.995", "6,1e300", "^C"},
     Effect::kAsItGoes},
    {"OffsetOfFarLine", {"GOFFSET", "0.3", "L", "3.0,3.385", "1e300,1e300", "^C", "^C", "^C"}},
    // On a straight page, giving up the clean-up's selection puts every pixel back.
    {"CleanShowingNoiseGivenUp", {"GCLEANIOP", "^C", "^C", "^C"}},
};

void PrintTo(const KeptCase& kept, std::ostream* out) {
    *out << kept.label;
}

class KeptCases : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptCases, LeaveHostAndPictureAlike) {
    if (!HostBuilt()) GTEST_SKIP() << "the host and the module are not built here";
    const KeptCase& kept = GetParam();
    const Recipe recipe(kept.label, kept.lines[0], {}, kept.effect);
    const size_t n = kept.lines.size();
    const Written w{kept.lines, std::vector<bool>(n, false), n, n, n};
    RunPieces(std::string("chaos-kept-") + kept.label, {{&recipe, w, n}});
}

INSTANTIATE_TEST_SUITE_P(Inputs, KeptCases, ::testing::ValuesIn(kKeptCases),
                         [](const ::testing::TestParamInfo<KeptCase>& info) {
                             return std::string(info.param.label);
                         });

// ---- Random scripts with absurd answers ----

constexpr int32_t kCommandsPerScript = 12;
constexpr double kAbsurdShare = 0.3;

void RandomScript(uint32_t seed) {
    const std::vector<Recipe> catalogue = Catalogue();
    Answers answers(seed, kAbsurdShare);
    std::vector<Piece> pieces;
    for (int32_t i = 0; i < kCommandsPerScript; ++i) {
        const Recipe* recipe = nullptr;
        while (!recipe || !recipe->inRandomScripts)
            recipe = &catalogue[answers.Below(catalogue.size())];
        Written w = Write(*recipe, answers);
        // Cut after a random answer, at the latest right after the first absurd one: a command
        // may end on an answer it cannot use, and the next answer must not become a command.
        size_t given = 1 + answers.Below(w.lines.size());
        if (given > w.throughFirstAbsurd || answers.OneIn(2)) given = w.throughFirstAbsurd;
        given = std::min(given, w.throughFinding);
        pieces.push_back({recipe, std::move(w), given});
    }
    // Every fourth script ends on a text that is no number, at a command's number question.
    static const Recipe refused("RefusedNumber", "GCIRCLE", {Real({"0.02"})}, Effect::kAtEnd);
    if (seed % 4 == 0)
        pieces.push_back(
            {&refused, {{"GCIRCLE", answers.Choose(kRefusedNumbers)}, {false, true}, 2, 2, 2}, 2});
    RunPieces("chaos-random-" + std::to_string(seed), pieces);
}

class RandomScripts : public ::testing::TestWithParam<uint32_t> {};

TEST_P(RandomScripts, AbsurdAnswersAndCancelsLeaveHostAndPictureAlike) {
    if (!HostBuilt()) GTEST_SKIP() << "the host and the module are not built here";
    RandomScript(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomScripts, ::testing::Range<uint32_t>(1, 9));

TEST(RandomScripts, LongRunWhenAsked) {
    const char* count = std::getenv("ZUN_CHAOS_SCRIPTS");
    if (!HostBuilt() || !count) GTEST_SKIP() << "set ZUN_CHAOS_SCRIPTS to run more scripts";
    const char* first = std::getenv("ZUN_CHAOS_FIRST_SEED");
    const uint32_t start = first ? static_cast<uint32_t>(std::strtoul(first, nullptr, 10)) : 1000;
    const uint32_t n = static_cast<uint32_t>(std::strtoul(count, nullptr, 10));
    for (uint32_t seed = start; seed < start + n; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomScript(seed);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
