// train-classifier CLASSIFIER REFERENCES [--reference] FACE...
//
// Makes the classifier that ships with the system and the reference patterns that split touching
// characters.
//
// The classifier knows what drawings and their notes are written in: capitals, small letters,
// digits, the punctuation of dimensions and notes and the plus-minus and diameter signs.
// Every character of each face is rendered at cap heights from 9 to 80 pixels (6-point text at
// 150 dpi up to large titles at 300) and in several kinds of wear (thickened and ragged, thinned,
// drawn with the thin pens of burnt text), into a picture of its own, and taught exactly as a
// user teaches the system: the picture is converted through RasterEdit with a classifier in
// training, and the verify callback names the character and says whether to train it.
//
// It trains only what the classifier does not read yet: a character already read right with a
// sure confidence adds nothing, so the classifier keeps a pattern for each way a character can
// look rather than one for every sample, and stays small and quick to search.
//
// Recognition scales every character to its pattern grid, so a character's size never tells it
// from another. Small letters that are their capital's shape (c o s v w x z, and l beside I) are
// therefore taught as the capital, which drawings use most (the shipped word list gives words
// back their small letters). Pairs that look alike in some faces only (I 1 i, J j, the point,
// comma and quotes when they are a few pixels, the hyphen and a small equals sign) are taught
// when the classifier reads the sample as anything but its look-alikes; read as a look-alike with a
// fair confidence, it adds nothing, and the first one taught keeps the shape. Characters of several
// pieces are taught by their pieces: the stem of i and j as i and j (the dot reads as a point); the
// colon, the equals sign and the like are read as the pieces they are made of. A piece of a few
// pixels is a dot whatever it came from, and only the point is taught from one; points of every
// size, round and square, are taught first of all.
//
// The reference file holds the letters and digits of each face marked --reference once, at a
// middle size, upright and turned a quarter, as rows of '*': the splitting of touching
// characters cuts where one reference ends and the next begins.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "glyph_samples.h"
#include "toolkit/kestrix/edit/edit_state.h"
#include "toolkit/kestrix/edit/raster_edit.h"
#include "toolkit/recognition/recognition.h"

namespace {

using trainer::Bitmap;
using trainer::Face;
using trainer::Wear;
using zun::recognition::DisplayFn;

// Code page 1252: 0xB1 plus-minus, 0xD8 capital O with stroke (the diameter sign). The degree
// sign is not taught: scaled to the pattern grid it is the ring of an o or an O, and taught, it
// takes their place in words.
constexpr const char* kCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abdefghijkmnpqrtuy"
    ".,-+/\\()[]%#'<>\"=:;\xB1\xD8";
// Small letters that are their capital's shape, drawn as samples of the capital beneath each
// in the second list: in a face whose small o is rounder than its O, the o must still read as an
// O, not as an O turned a quarter.
constexpr const char* kSmallAsCapitals = "cosvwxzl";
constexpr const char* kTheirCapitals = "COSVWXZI";
// The references: every letter and digit of one piece. Without the small letters, a small d,
// which no capital or digit matches, was cut into a C and an I.
constexpr const char* kReferenceCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghklmnopqrstuvwxyz";
// Characters that are taught turned a quarter too.
constexpr const char* kTurnedCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abdefghkmnpqrtuy";
// Characters whose pieces are taught apart, the largest under the character's own name.
constexpr const char* kDottedCharacters = "ij";
// Groups of taught characters that look alike in some faces and sizes.
constexpr const char* kLookAlikes[] = {"Ii", "Jj", "-=", ".,'\":;"};
// Cap heights in pixels, the largest first: two of large titles, then every height from the
// notes of 300 dpi scans down to 6-point print at 150 dpi. The pattern grid scales every size to
// one, but the strokes of each size fall on whole pixels their own way, and a step between the
// sizes taught leaves out the roundings of those between.
constexpr int32_t kTitleCaps[] = {80, 56};
constexpr int32_t kLargestNoteCap = 50, kSmallestCap = 9;

std::vector<int32_t> CapHeights() {
    std::vector<int32_t> caps(std::begin(kTitleCaps), std::end(kTitleCaps));
    for (int32_t cap = kLargestNoteCap; cap >= kSmallestCap; --cap) caps.push_back(cap);
    return caps;
}
// The last two wears draw the stroke font with the thin pens that burning text into an image uses
// (to an outline face they are the first wear again, and are left out).
constexpr Wear kWears[] = {
    {128, 0, 0}, {60, 0, 0.1}, {200, 0, 0}, {128, 0, 0, 1.5}, {128, 0, 0, 2}};
// A piece no larger than this both ways is a dot, whatever character it came from; only the
// point is taught from such pieces, so that the decimal point keeps its shape.
constexpr int32_t kDotSide = 5;
// The largest point drawn on its own, in pixels across: the point of 16-point print at 300 dpi.
constexpr int32_t kLargestPoint = 12;
// The longest hyphen drawn on its own, in pixels, and the most times its thickness it may be long:
// the hyphens and minus signs of print run to eleven and a half times their thickness (FreeMono),
// those of the stroke font to ten at the pen of notes, a tenth of the cap height, and to twenty
// at the thin pens of burnt text.
constexpr int32_t kLongestHyphen = 40;
constexpr double kHyphenLongestShare = 20;
// A piece more than this many times as wide as it is high is flat: of the characters taught, only
// a hyphen is.
constexpr double kFlatShare = 2.5;
// The least share of its box that a bar's ink fills.
constexpr double kSolidBarShare = 0.85;
// A character read right with at least this confidence adds no pattern.
constexpr int32_t kSureConfidence = 88;
// A character read as a look-alike with at least this confidence adds no pattern either.
constexpr int32_t kLookAlikeConfidence = 80;
constexpr uint32_t kSeed = 20240;  // the wear's noise, the same in every build
constexpr int32_t kMargin = 12;
constexpr int32_t kTileSide = 32;  // rows of a picture tile
constexpr int32_t kTurned = 90;
constexpr int32_t kReferenceCap = 44;
constexpr double kReferenceStrokePen = 4.0;
constexpr int32_t kReferenceRows = 70;
constexpr int32_t kReferenceColumns = 199;

int32_t Edit(int32_t op, void* packet = nullptr) {
    return RasterEdit(op, packet);
}

// A character to teach: its picture and its name.
struct Sample {
    Bitmap picture;
    char label = 0;
};

// The band of picture rows a sample takes in a batch: whole tiles, one of them blank, so that the
// segmentation, which scans tile row after tile row, meets the samples in their order.
int32_t BandHeight(const Sample& s) {
    return (s.picture.height + 2 * kTileSide - 1) / kTileSide * kTileSide;
}

// The picture to convert: the samples one under the other, each in its band, all selected.
bool LoadPicture(const std::vector<Sample>& samples) {
    int32_t width = 0, height = 0;
    for (const Sample& s : samples) {
        width = std::max(width, s.picture.width + 2 * kMargin);
        height += BandHeight(s);
    }
    reditCreate create;
    create.width = width;
    create.height = height;
    create.rowDpi = create.columnDpi = 300;
    zun::kestrix::ResetSession();
    reditCurRastLayer layer;
    layer.layer = 0;
    if (Edit(REDIT_SET_CUR_RAST_LAYER, &layer) != 0 || Edit(REDIT_CREATE, &create) != 0)
        return false;
    std::vector<uint32_t> words((width + 31) / 32);
    auto* bytes = reinterpret_cast<uint8_t*>(words.data());  // leftmost pixel: top bit of byte 0
    int32_t top = 0;
    for (const Sample& s : samples) {
        const Bitmap& g = s.picture;
        for (int32_t y = 0; y < g.height; ++y) {
            std::fill(words.begin(), words.end(), 0u);
            for (int32_t x = 0; x < g.width; ++x)
                if (g.at(x, y)) bytes[(x + kMargin) / 8] |= uint8_t(0x80u >> ((x + kMargin) % 8));
            reditRow row;
            row.row = top + kTileSide / 2 + y;
            row.words = words.data();
            if (Edit(REDIT_PUT_ROW, &row) != 0) return false;
        }
        top += BandHeight(s);
    }
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    reditWindow window;
    window.extents = {0, 0, double(width - 1), double(height - 1)};
    return Edit(REDIT_WINDOW, &window) == 0;
}

bool LookAlike(char a, char b) {
    for (const char* group : kLookAlikes)
        if (std::strchr(group, a) && std::strchr(group, b)) return true;
    return false;
}

// The teacher: the names of the samples of the picture being converted, in order, and whether
// the classifier still has to learn each. While it learns, the classifier is searched upright
// and turned a quarter, as pages are read, and a sample is known only when it reads as itself in
// its own orientation: an upright hyphen read as a turned I, or a point as a turned 4, is taught.
// A letter or digit turned a quarter is offered whenever its upright self was taught, and taught
// when it does not read as itself turned: a stored pattern compared through the quarter-turn map
// may miss the turned character by the rounding of its centre, but a turned copy that is not
// needed would only compete with upright characters (a turned O with the round o of a word).
// Marks and bars are not offered turned (a turned hyphen would read as an upright I).
struct Teacher {
    const std::vector<Sample>* samples = nullptr;
    size_t next = 0;      // the sample the next question is about
    bool turned = false;  // the samples are characters turned a quarter
    bool every = false;   // every sample is taught, known or not
    std::vector<bool> taught;
    int32_t asked = 0;
    int32_t trained = 0;
};
Teacher gTeacher;

int32_t Answer(int32_t, char* label, int32_t length, double*, double* orientation,
               int32_t confidence, DisplayFn, DisplayFn, int32_t* train) {
    if (!gTeacher.samples || gTeacher.next >= gTeacher.samples->size()) return 0;
    const char truth = (*gTeacher.samples)[gTeacher.next].label;
    const char read = label[0] != 0 && label[1] == 0 ? label[0] : 0;
    const int32_t orient = gTeacher.turned ? kTurned : 0;
    const bool known =
        int32_t(*orientation) == orient &&
        ((read == truth && confidence >= kSureConfidence) ||
         (read != 0 && LookAlike(read, truth) && confidence >= kLookAlikeConfidence));
    // A turned character that is the shape of another upright letter or digit (m and E, N and Z)
    // is left upright: taught turned, it would beat the upright one in the many faces and sizes
    // it was not taught in. (A turned A is much like a <, but marks are rare in words.)
    const bool uprightShape = gTeacher.turned && int32_t(*orientation) == 0 &&
                              std::isalnum(static_cast<unsigned char>(read)) && read != truth &&
                              confidence >= kLookAlikeConfidence;
    std::memset(label, 0, size_t(length));
    label[0] = truth;
    *orientation = orient;
    *train = (known || uprightShape) && !gTeacher.every ? 0 : 1;
    gTeacher.taught[gTeacher.next++] = *train != 0;
    ++gTeacher.asked;
    gTeacher.trained += *train;
    return 1;
}

int32_t IgnoreStrings(int32_t, char**, double*, gPoint*, int32_t, int32_t) {
    return 1;
}

// Teaches the samples in one conversion; false when it failed or did not ask about each sample
// once. Afterwards gTeacher.taught tells which were trained.
bool Teach(const std::vector<Sample>& samples, bool turned, bool every = false) {
    if (samples.empty()) return true;
    if (!LoadPicture(samples)) return false;
    gTeacher.samples = &samples;
    gTeacher.next = 0;
    gTeacher.turned = turned;
    gTeacher.every = every;
    gTeacher.taught.assign(samples.size(), false);
    reditTextConvert convert;
    convert.spacesize = 1;
    convert.maxSpaces = 1;
    convert.minCharSize = 0;
    convert.maxCharSize = 1000;
    convert.recogthresh = 100;
    convert.wordhighsim = 100;
    convert.callback = IgnoreStrings;
    convert.ptrVerifyFunction = Answer;
    const bool done = Edit(REDIT_CONVERT_TEXT, &convert) == 0 && gTeacher.next == samples.size();
    gTeacher.samples = nullptr;
    return done;
}

// Whether a piece is a solid bar with a hyphen's proportions.
bool HyphenShaped(const Bitmap& b) {
    if (b.width > kHyphenLongestShare * b.height || b.width < 2 * b.height) return false;
    int32_t ink = 0;
    for (uint8_t v : b.ink) ink += v != 0;
    return ink >= kSolidBarShare * double(b.ink.size());
}

// The one piece of a rendering that is taught under the character's name, or an empty bitmap:
// the whole character when it is one piece, the stem of a dotted letter, nothing for the rest.
// Worn thin, a small character can lose a stroke: a plus its upright, a serif i its stem but
// not its foot. What is left is a bar, and taught under the character's name it would take the
// place of the hyphen; so a dotted letter's stem must stand upright, and only the hyphen is taught
// from a flat piece.
Bitmap PieceToTeach(const Bitmap& rendering, char c) {
    std::vector<Bitmap> pieces = trainer::Pieces(rendering);
    const bool dotted = std::strchr(kDottedCharacters, c) != nullptr;
    if (pieces.size() != 1 && (pieces.size() != 2 || !dotted)) return {};
    const Bitmap& piece = pieces.front();
    if (c != '.' && piece.width <= kDotSide && piece.height <= kDotSide) return {};
    if (dotted && piece.height <= piece.width) return {};
    if (c != '-' && piece.width > kFlatShare * piece.height) return {};
    return std::move(pieces.front());
}

// Turned a quarter counter-clockwise on the screen.
Bitmap Turn(const Bitmap& b) {
    Bitmap t;
    t.width = b.height;
    t.height = b.width;
    t.ink.assign(b.ink.size(), 0);
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) t.at(y, b.width - 1 - x) = b.at(x, y);
    return t;
}

void WriteReference(std::ofstream& out, const Bitmap& g, char c) {
    out << "-\n'" << c << "'\nsize: " << g.height << "\n";
    for (int32_t y = 0; y < g.height && y < kReferenceRows; ++y) {
        std::string line = "|";
        for (int32_t x = 0; x < g.width && x < kReferenceColumns; ++x)
            line += g.at(x, y) ? '*' : ' ';
        out << line << "\n";
    }
    out << "\n";
}

// A face's references, upright and turned a quarter: turned text goes through the same
// splitting, and a turned character must find itself among the references, not a chain of others.
void WriteReferences(std::ofstream& out, const Face& face) {
    std::mt19937 unused(kSeed);
    Wear wear;
    wear.strokePen = kReferenceStrokePen;
    for (const char* c = kReferenceCharacters; *c; ++c) {
        const Bitmap g = face.Render(static_cast<unsigned char>(*c), kReferenceCap, wear, unused);
        if (g.empty() || trainer::Pieces(g).size() != 1) continue;
        WriteReference(out, g, *c);
        WriteReference(out, Turn(g), *c);
    }
}

// Points drawn as a pen leaves them, round and square, from two pixels across to the point of
// large print. They are taught before any character, so that a blob of ink reads as a point
// rather than as whatever small character a few pixels of it also resemble (a 4 turned a
// quarter, a worn comma). In the file that ships, patterns taught first are searched first and
// win a tie: while a classifier trains, each new pattern goes to the head of its list, and
// reading the saved file turns that order round again.
std::vector<Sample> Points() {
    std::vector<Sample> points;
    for (int32_t side = 2; side <= kLargestPoint; ++side)
        for (const bool round : {true, false}) {
            Bitmap b;
            b.width = b.height = side;
            b.ink.assign(size_t(side) * side, 0);
            const double r = side / 2.0, c = (side - 1) / 2.0;
            for (int32_t y = 0; y < side; ++y)
                for (int32_t x = 0; x < side; ++x)
                    b.at(x, y) = !round || (x - c) * (x - c) + (y - c) * (y - c) <= r * r;
            points.push_back({std::move(b), '.'});
        }
    return points;
}

// Hyphens drawn as a pen leaves them: bars two to twenty times as long as they are thick, from four
// pixels long to the hyphen of large print. Taught right after the points, they meet a bar first:
// upright it is a hyphen, though turned a quarter it is also a stroke (I, 1, l, the stem of i).
// Each one is taught, also when an earlier one reads it, so that the hyphen of a note finds its
// very shape among them and not a turned stroke that fits it as well: on the size-free pattern
// grid a long thin bar is one row of cells whatever its length, and a tie goes to the pattern met
// first. A bar much longer than it is thick is left to the characters themselves.
std::vector<Sample> Hyphens() {
    std::vector<Sample> hyphens;
    for (int32_t length = 4; length <= kLongestHyphen; ++length)
        for (int32_t thickness = 1; thickness <= length / 2; ++thickness) {
            if (length > kHyphenLongestShare * thickness) continue;
            Bitmap b;
            b.width = length;
            b.height = thickness;
            b.ink.assign(size_t(length) * thickness, 1);
            hyphens.push_back({std::move(b), '-'});
        }
    return hyphens;
}

// Every sample of every face, the largest first, one conversion for each face and size; then the
// turned characters, in the same order, after every upright one, so that in the file that
// ships an upright pattern is met first and wins a tie; last, every upright sample once more, as a
// turned pattern taught after it may now fit it better than its own (the round O of one face is
// another face's O turned a quarter); false when the recognition failed.
bool TrainAll(const std::vector<std::unique_ptr<Face>>& faces, std::mt19937& random) {
    if (!Teach(Points(), false)) {
        std::fprintf(stderr, "train-classifier: training the points failed\n");
        return false;
    }
    if (!Teach(Hyphens(), false, true)) {
        std::fprintf(stderr, "train-classifier: training the hyphens failed\n");
        return false;
    }
    std::vector<std::vector<Sample>> uprightBatches, turnedBatches;
    for (int32_t cap : CapHeights())
        for (const auto& face : faces) {
            std::vector<Sample> samples;
            const std::string drawn = std::string(kCharacters) + kSmallAsCapitals;
            for (size_t i = 0; i < drawn.size(); ++i) {
                const char c = drawn[i];
                const char label =
                    i < std::strlen(kCharacters) ? c : kTheirCapitals[i - std::strlen(kCharacters)];
                for (const Wear& wear : kWears) {
                    if (wear.strokePen > 0 && !face->stroke()) continue;  // the first wear again
                    Bitmap g = PieceToTeach(
                        face->Render(static_cast<unsigned char>(c), cap, wear, random), c);
                    if (!g.empty()) samples.push_back({std::move(g), label});
                }
            }
            if (!Teach(samples, false)) {
                std::fprintf(stderr, "train-classifier: training %s failed\n",
                             face->path().c_str());
                return false;
            }
            // A stroke that turned is a hyphen's bar (an I or 1 of thin strokes) is not taught
            // turned: it would beat the hyphens on the hyphens of print, which are far more
            // common in notes than strokes of turned text.
            std::vector<Sample>& turned = turnedBatches.emplace_back();
            for (size_t i = 0; i < samples.size(); ++i)
                if (gTeacher.taught[i] && std::strchr(kTurnedCharacters, samples[i].label) &&
                    !HyphenShaped(Turn(samples[i].picture)))
                    turned.push_back({Turn(samples[i].picture), samples[i].label});
            uprightBatches.push_back(std::move(samples));
        }
    for (const std::vector<Sample>& turned : turnedBatches)
        if (!Teach(turned, true)) {
            std::fprintf(stderr, "train-classifier: training turned characters failed\n");
            return false;
        }
    for (const std::vector<Sample>& upright : uprightBatches)
        if (!Teach(upright, false)) {
            std::fprintf(stderr, "train-classifier: checking upright characters failed\n");
            return false;
        }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: train-classifier CLASSIFIER REFERENCES [--reference] FACE...\n");
        return 2;
    }
    const char* classifier = argv[1];
    std::ofstream(classifier, std::ios::binary | std::ios::trunc);  // a new, empty classifier
    FT_Library library;
    if (FT_Init_FreeType(&library)) return 1;
    std::vector<std::unique_ptr<Face>> faces;
    std::ofstream references(argv[2], std::ios::binary | std::ios::trunc);
    for (int32_t a = 3; a < argc; ++a) {
        const bool reference = std::strcmp(argv[a], "--reference") == 0;
        if (reference && ++a == argc) break;
        faces.push_back(std::make_unique<Face>(library, argv[a]));
        if (!faces.back()->ok()) {
            std::fprintf(stderr, "train-classifier: cannot read %s\n", argv[a]);
            return 1;
        }
        if (reference) WriteReferences(references, *faces.back());
    }
    reditICROpen open;
    open.fileName = classifier;
    if (Edit(REDIT_TEXT_ICR_OPEN, &open) != 0) return 1;
    reditICRTrain train;
    train.fileID = open.fileID;
    train.trainOn = 1;
    int16_t searched[] = {0, kTurned};
    reditICRInit init;
    init.orientations = searched;
    init.numOfOrients = 2;
    if (Edit(REDIT_TEXT_ICR_TRAIN, &train) != 0 || Edit(REDIT_TEXT_ICR_INIT, &init) != 0) return 1;
    std::mt19937 random(kSeed);
    if (!TrainAll(faces, random)) return 1;
    faces.clear();
    FT_Done_FreeType(library);
    reditICRSave save;
    save.fileName = classifier;
    save.fileID = open.fileID;
    if (Edit(REDIT_TEXT_ICR_SAVE, &save) != 0 || save.numOfChars != gTeacher.trained ||
        !references) {
        std::fprintf(stderr, "train-classifier: writing failed\n");
        return 1;
    }
    std::printf("train-classifier: %d patterns from %d samples\n", save.numOfChars, gTeacher.asked);
    return 0;
}
