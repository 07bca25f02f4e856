// Pages, TIFF files and host runs for the image commands' script tests.
#include "image/script_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "platform/codecs/raster_codec.h"

extern char** environ;

namespace imagetest {

namespace codecs = zun::codecs;

int64_t Page::CountInk() const {
    int64_t count = 0;
    for (const auto& row : ink)
        for (bool pixel : row) count += pixel ? 1 : 0;
    return count;
}

int64_t Page::CountDifferences(const Page& other) const {
    if (other.width != width || other.height != height) return -1;
    int64_t count = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) count += ink[y][x] != other.ink[y][x] ? 1 : 0;
    return count;
}

InkBox BoxOfInk(const Page& page) {
    InkBox box;
    for (int32_t y = 0; y < page.height; ++y)
        for (int32_t x = 0; x < page.width; ++x)
            if (page.At(x, y)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

Page MakePage(int32_t width, int32_t height, double dpi,
              const std::function<bool(int32_t, int32_t)>& ink) {
    Page page;
    page.width = width;
    page.height = height;
    page.dpi = dpi;
    page.ink.assign(height, std::vector<bool>(width, false));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) page.ink[y][x] = ink(x, y);
    return page;
}

void WriteTiff(const Page& page, const std::filesystem::path& path, bool minIsBlack) {
    codecs::RasterInfo info;
    info.width = page.width;
    info.height = page.height;
    info.layout = codecs::PixelLayout::kBitonal;
    info.resolution = {page.dpi, page.dpi};
    codecs::WriteOptions options;
    options.compression =
        minIsBlack ? codecs::TiffCompression::kPackBits : codecs::TiffCompression::kG4;
    std::vector<uint8_t> bytes;
    std::unique_ptr<codecs::RowWriter> writer;
    if (codecs::OpenWriter(bytes, codecs::FileFormat::kTiff, info, options, writer) !=
        codecs::Status::kOk)
        throw std::runtime_error("cannot start the TIFF writer");
    std::vector<uint8_t> row(codecs::BytesPerRow(codecs::PixelLayout::kBitonal, page.width));
    for (int32_t y = 0; y < page.height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int32_t x = 0; x < page.width; ++x)
            if (page.ink[y][x]) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        if (writer->WriteRow(row.data()) != codecs::Status::kOk)
            throw std::runtime_error("cannot write a TIFF row");
    }
    if (writer->Finish() != codecs::Status::kOk) throw std::runtime_error("cannot end the TIFF");
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

Page ReadTiff(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    std::unique_ptr<codecs::RowReader> reader;
    if (codecs::OpenReader(bytes, codecs::FileFormat::kTiff, reader) != codecs::Status::kOk)
        throw std::runtime_error("not a readable TIFF: " + path.string());
    const codecs::RasterInfo& info = reader->Info();
    if (info.layout != codecs::PixelLayout::kBitonal)
        throw std::runtime_error("not a bitonal TIFF: " + path.string());
    Page page;
    page.width = static_cast<int32_t>(info.width);
    page.height = static_cast<int32_t>(info.height);
    page.dpi = info.resolution.xDpi;
    page.ink.assign(page.height, std::vector<bool>(page.width, false));
    std::vector<uint8_t> row(codecs::BytesPerRow(codecs::PixelLayout::kBitonal, info.width));
    for (int32_t y = 0; y < page.height; ++y) {
        if (reader->ReadRow(row.data()) != codecs::Status::kOk)
            throw std::runtime_error("cannot read a TIFF row");
        for (int32_t x = 0; x < page.width; ++x)
            page.ink[y][x] = (row[x / 8] & (0x80 >> (x % 8))) != 0;
    }
    return page;
}

WorkFolder::WorkFolder(const std::string& name)
    : path_(std::filesystem::temp_directory_path() /
            ("zun-image-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

WorkFolder::~WorkFolder() {
    if (std::getenv("ZUN_KEEP_TEST_FOLDERS") == nullptr) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

RunResult WorkFolder::Run(const std::vector<std::string>& script,
                          const std::vector<std::string>& arguments) const {
    const std::filesystem::path file = path_ / "test.scr";
    std::ofstream out(file);
    for (const std::string& line : script) out << line << '\n';
    out.close();
    return RunFile(file, arguments);
}

namespace {

// The wait status of the child; one still running after the limit (in seconds, 0 for none) is
// killed.
int WaitFor(pid_t pid, int32_t limit, bool* timedOut) {
    constexpr int32_t kPollsPerSecond = 20;
    int status = 0;
    if (limit <= 0) {
        waitpid(pid, &status, 0);
        return status;
    }
    for (int64_t polls = 0; waitpid(pid, &status, WNOHANG) == 0; ++polls) {
        if (polls >= int64_t{limit} * kPollsPerSecond) {
            *timedOut = true;
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return status;
        }
        usleep(1000000 / kPollsPerSecond);
    }
    return status;
}

}  // namespace

RunResult WorkFolder::RunFile(const std::filesystem::path& script,
                              const std::vector<std::string>& arguments,
                              const std::filesystem::path& from) const {
    const std::filesystem::path workingFolder = from.empty() ? path_ : path_ / from;
    const std::filesystem::path log = path_ / "run.log";
    std::vector<std::string> argv = {ZUN_TEST_ZUNCAD, "--module", ZUN_TEST_MODULE, script.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The host runs in the working folder: the child changes into it before it starts.
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    // The module carries its own copies of the platform code it was linked with; the host's
    // are the ones its calls reach, so the sanitizer's duplicate-global check does not apply.
    std::vector<std::string> environment;
    std::string sanitizer = "ASAN_OPTIONS=detect_odr_violation=0";
    // The module keeps settings (raster snaps, hybrid mode ...) in the user's configuration and
    // state folders: each work folder has its own, so that a run starts from the same state
    // whatever ran before it or beside it, and no test writes to the user's own folders.
    const std::vector<std::string> ownFolders = {"XDG_CONFIG_HOME", "XDG_STATE_HOME"};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (name == "ASAN_OPTIONS")
            sanitizer = text + ":detect_odr_violation=0";
        else if (name != "LSAN_OPTIONS" &&
                 std::find(ownFolders.begin(), ownFolders.end(), name) == ownFolders.end())
            environment.push_back(text);
    }
    for (const std::string& name : ownFolders) {
        const std::filesystem::path own = path_ / name;
        std::filesystem::create_directories(own);
        environment.push_back(name + "=" + own.string());
    }
    environment.push_back(sanitizer);
    // The one allocation the host keeps for good is not a leak of the commands under test.
    environment.push_back(std::string("LSAN_OPTIONS=suppressions=") + ZUN_TEST_LSAN_SUPPRESSIONS);
    std::vector<char*> environmentPointers;
    for (std::string& e : environment) environmentPointers.push_back(e.data());
    environmentPointers.push_back(nullptr);
    pid_t pid = 0;
    RunResult result;
    if (posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(),
                    environmentPointers.data()) == 0) {
        const int status = WaitFor(pid, timeLimit_, &result.timedOut);
        result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    result.output = text.str();
    return result;
}

}  // namespace imagetest
