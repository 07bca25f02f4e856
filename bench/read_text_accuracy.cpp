// Text recognition accuracy and time on drawing notes, beside two other OCR programs.
//
//   read_text_accuracy [OUTPUT_FOLDER]
//
// Pages of 8.5 x 11 inches at 300 dpi hold sixteen lines of notes in capitals and digits, each
// line at its own cap height between 0.1 and 0.2 inch (30 to 60 pixels). The faces the shipped
// classifier was trained on (DejaVu Sans, Serif and Sans Mono) are set at sizes it was not
// trained at, and so is the stroke font, drawn with a 4-pixel pen; the untrained faces are DejaVu
// Sans Condensed Bold and, when the samples hold it, the ISO 3098 stroke lettering drawn with a
// 4-pixel pen. Each page is read by examples/read-text.scr in a zuncad process of its own, and by
// tesseract and ocrad when they are installed. A page's score is the share of its characters read
// right: one less the edit distance between the truth and what was read, spaces and line breaks
// left out, over the number of characters; O and 0, I and 1 count as alike. Times are the whole
// process, page read included.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "image/script_harness.h"
#include "rasterize/shx_font.h"
#include "rasterize/shx_shape.h"
#include "rasterize/shx_text.h"

namespace {

namespace fs = std::filesystem;
using imagetest::Page;

constexpr int32_t kWidth = 2550;
constexpr int32_t kHeight = 3300;
constexpr double kDpi = 300;
constexpr int32_t kLines = 16;
constexpr int32_t kLeft = 150;
constexpr int32_t kTop = 200;
constexpr double kCapShare = 0.729;  // DejaVu's cap height in ems
// The ems the shipped classifier was trained at (tools/train-classifier).
constexpr int32_t kTrainedEms[] = {30, 37, 45, 52, 60, 67, 75, 82};
constexpr double kStrokePen = 4;

struct Ink {
    std::vector<std::vector<bool>> rows =
        std::vector<std::vector<bool>>(kHeight, std::vector<bool>(kWidth, false));
    void Set(int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) rows[y][x] = true;
    }
};

// Notes: words of capitals and numbers, four to six a line.
std::vector<std::string> Notes(uint32_t seed) {
    std::mt19937 random(seed);
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ", digits = "0123456789";
    std::vector<std::string> lines;
    for (int32_t l = 0; l < kLines; ++l) {
        std::string line;
        const int32_t words = 4 + int32_t(random() % 3);
        for (int32_t w = 0; w < words; ++w) {
            const bool number = random() % 3 == 0;
            const int32_t length = number ? 1 + int32_t(random() % 4) : 2 + int32_t(random() % 6);
            if (!line.empty()) line += ' ';
            for (int32_t c = 0; c < length; ++c)
                line += number ? digits[random() % 10] : letters[random() % 26];
        }
        lines.push_back(line);
    }
    return lines;
}

// A cap height of 30 to 60 pixels for each line, at an em no trained size has.
int32_t UntrainedEm(std::mt19937& random) {
    for (;;) {
        const int32_t cap = 30 + int32_t(random() % 31);
        const int32_t em = int32_t(std::lround(cap / kCapShare));
        if (std::find(std::begin(kTrainedEms), std::end(kTrainedEms), em) == std::end(kTrainedEms))
            return em;
    }
}

void DrawTrueTypeLine(FT_Face face, const std::string& text, int32_t em, int32_t baseline,
                      Ink& ink) {
    FT_Set_Pixel_Sizes(face, 0, em);
    int32_t pen = kLeft;
    for (char c : text) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot g = face->glyph;
        for (int32_t y = 0; y < int32_t(g->bitmap.rows); ++y)
            for (int32_t x = 0; x < int32_t(g->bitmap.width); ++x)
                if (g->bitmap.buffer[y * g->bitmap.pitch + x] >= 128)
                    ink.Set(pen + g->bitmap_left + x, baseline - g->bitmap_top + y);
        pen += int32_t(g->advance.x >> 6);
    }
}

class StrokeInk : public ShxStrokeSink {
public:
    explicit StrokeInk(Ink& ink) : ink_(ink) {}
    int32_t Line(const gPoint& a, const gPoint& b) override {
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const int32_t steps = std::max(1, int32_t(std::ceil(length)));
        for (int32_t i = 0; i <= steps; ++i)
            Dot(a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps);
        return kShxShapeDone;
    }
    int32_t Arc(const RasterArc& arc, bool) override {
        double sweep = arc.endangle - arc.stangle;
        if (sweep <= 0) sweep += 2 * M_PI;
        const int32_t steps = std::max(8, int32_t(sweep * arc.radius));
        for (int32_t i = 0; i <= steps; ++i) {
            const double t = arc.stangle + sweep * i / steps;
            Dot(arc.xcenter + arc.radius * std::cos(t), arc.ycenter + arc.radius * std::sin(t));
        }
        return kShxShapeDone;
    }

private:
    // Strokes are drawn in page pixels with y upwards from the bottom row.
    void Dot(double x, double y) {
        const double r = kStrokePen / 2;
        for (int32_t dy = -int32_t(r) - 1; dy <= int32_t(r) + 1; ++dy)
            for (int32_t dx = -int32_t(r) - 1; dx <= int32_t(r) + 1; ++dx)
                if (dx * dx + dy * dy <= r * r)
                    ink_.Set(int32_t(std::lround(x)) + dx,
                             kHeight - 1 - int32_t(std::lround(y)) - dy);
    }
    Ink& ink_;
};

struct Face {
    std::string name;
    std::string path;
    bool trained = false;
    bool stroke = false;
};

Page Render(const Face& face, const std::vector<std::string>& lines, uint32_t seed) {
    Ink ink;
    std::mt19937 random(seed);
    FT_Library library = nullptr;
    FT_Face ft = nullptr;
    if (!face.stroke) {
        FT_Init_FreeType(&library);
        FT_New_Face(library, face.path.c_str(), 0, &ft);
    } else {
        ShxHost().findFile = [path = face.path](const std::string&) { return path; };
    }
    int32_t baseline = kTop;
    for (const std::string& line : lines) {
        const int32_t em = UntrainedEm(random);
        baseline += int32_t(em * 1.6);
        if (ft) {
            DrawTrueTypeLine(ft, line, em, baseline, ink);
        } else {
            TextPlacement placement;
            placement.height = em * kCapShare;
            placement.insertion = {double(kLeft), double(kHeight - 1 - baseline)};
            StrokeInk sink(ink);
            DrawShxTextLine(line, "", fs::path(face.path).stem().string(), placement, 0, sink);
        }
    }
    if (ft) FT_Done_Face(ft);
    if (library) FT_Done_FreeType(library);
    return imagetest::MakePage(kWidth, kHeight, kDpi,
                               [&](int32_t x, int32_t y) { return bool(ink.rows[y][x]); });
}

void WritePbm(const Page& page, const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P4\n" << page.width << " " << page.height << "\n";
    std::vector<uint8_t> row(size_t((page.width + 7) / 8));
    for (int32_t y = 0; y < page.height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int32_t x = 0; x < page.width; ++x)
            if (page.At(x, y)) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
    }
}

// Runs a program with its arguments, standard output into `output`; seconds taken, or -1.
double Run(const std::vector<std::string>& argv, const fs::path& output) {
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    double seconds = -1;
    if (posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    posix_spawn_file_actions_destroy(&actions);
    return seconds;
}

std::string Slurp(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The texts of the TEXT records, top line first, left to right within a line.
std::string TextsOfDxf(const fs::path& dxf) {
    std::istringstream in(Slurp(dxf));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    struct Found {
        double x = 0, y = 0;
        std::string text;
    };
    std::vector<Found> found;
    bool inText = false;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string code = lines[i].substr(lines[i].find_first_not_of(' '));
        if (code == "0") {
            inText = lines[i + 1] == "TEXT";
            if (inText) found.push_back({});
        } else if (inText && code == "1") {
            found.back().text = lines[i + 1];
        } else if (inText && code == "10") {
            found.back().x = std::stod(lines[i + 1]);
        } else if (inText && code == "20") {
            found.back().y = std::stod(lines[i + 1]);
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return std::fabs(a.y - b.y) > 0.05 ? a.y > b.y : a.x < b.x;
    });
    std::string all;
    for (const Found& f : found) all += f.text + "\n";
    return all;
}

std::string Normalised(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        out += c == 'O' ? '0' : c == 'I' ? '1' : c;
    }
    return out;
}

double Score(const std::string& truth, const std::string& read) {
    const std::string a = Normalised(truth), b = Normalised(read);
    std::vector<size_t> previous(b.size() + 1), current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= b.size(); ++j)
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1,
                                   previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        std::swap(previous, current);
    }
    return std::max(0.0, 1.0 - double(previous[b.size()]) / double(a.size()));
}

struct Tally {
    double score = 0, seconds = 0;
    int32_t pages = 0, failed = 0;
    void Add(double s, double t) {
        if (t < 0) {
            ++failed;
            return;
        }
        score += s, seconds += t, ++pages;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const fs::path out =
        argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "read-text-bench";
    fs::create_directories(out);
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    std::vector<Face> faces = {
        {"DejaVu Sans", dejavu + "DejaVuSans.ttf", true, false},
        {"DejaVu Serif", dejavu + "DejaVuSerif.ttf", true, false},
        {"DejaVu Sans Mono", dejavu + "DejaVuSansMono.ttf", true, false},
        {"DejaVu Sans Condensed Bold", dejavu + "DejaVuSansCondensed-Bold.ttf", false, false},
        {"stroke font", ZUN_BENCH_STROKE_FONT, true, true}};
    // An untrained stroke font, when the run is given one (ZUN_BENCH_UNTRAINED_SHX).
    if (const char* untrained = std::getenv("ZUN_BENCH_UNTRAINED_SHX");
        untrained && fs::exists(untrained))
        faces.push_back({"untrained stroke font", untrained, false, true});
    const char* engines[] = {"zunrx", "tesseract", "ocrad"};
    std::printf("%-40s %-9s %8s %8s  %s\n", "face", "engine", "right %", "s/page", "pages");
    for (const Face& face : faces) {
        std::map<std::string, Tally> tallies;
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            const std::vector<std::string> lines = Notes(seed * 7919u + face.name.size());
            std::string truth;
            for (const std::string& l : lines) truth += l + "\n";
            imagetest::WorkFolder folder("read-text-bench");
            const Page page = Render(face, lines, seed);
            imagetest::WriteTiff(page, folder / "page.tif");
            WritePbm(page, folder / "page.pbm");
            fs::copy_file(ZUN_BENCH_CLASSIFIER, folder / "zunrx.icr");
            const auto start = std::chrono::steady_clock::now();
            const auto run =
                folder.RunFile(ZUN_BENCH_EXAMPLES "/read-text.scr",
                               {(folder / "page.tif").string(), (folder / "out.dxf").string()});
            const double ours =
                run.exitStatus == 0
                    ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                          .count()
                    : -1;
            const std::string read = TextsOfDxf(folder / "out.dxf");
            tallies["zunrx"].Add(Score(truth, read), ours);
            const std::string stem =
                "face" + std::to_string(&face - faces.data()) + "-" + std::to_string(seed);
            std::ofstream(out / (stem + ".truth.txt")) << truth;
            std::ofstream(out / (stem + ".zunrx.txt")) << read;
            const double tess =
                Run({"tesseract", (folder / "page.tif").string(), "-", "--psm", "6"},
                    folder / "tesseract.txt");
            tallies["tesseract"].Add(Score(truth, Slurp(folder / "tesseract.txt")), tess);
            const double ocrad =
                Run({"ocrad", (folder / "page.pbm").string()}, folder / "ocrad.txt");
            tallies["ocrad"].Add(Score(truth, Slurp(folder / "ocrad.txt")), ocrad);
            for (const char* other : {"tesseract", "ocrad"})
                fs::copy_file(folder / (std::string(other) + ".txt"),
                              out / (stem + "." + other + ".txt"),
                              fs::copy_options::overwrite_existing);
        }
        for (const char* engine : engines) {
            const Tally& t = tallies[engine];
            const std::string label = face.name + (face.trained ? "" : " (untrained)");
            if (t.pages == 0) {
                std::printf("%-40s %-9s %8s %8s  0 (%d failed)\n", label.c_str(), engine, "-", "-",
                            t.failed);
                continue;
            }
            std::printf("%-40s %-9s %8.2f %8.2f  %d\n", label.c_str(), engine,
                        100 * t.score / t.pages, t.seconds / t.pages, t.pages);
        }
    }
    return 0;
}
