// Mapping of the plug-in's paths and the folders of the process; see paths.h.
#include "platform/os/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/os/system_error.h"
#include "platform/os/text.h"

namespace zun::os {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTempFolderPrefix = "zunrx-";
constexpr std::size_t kTempFolderNameLength = 12;  // "zunrx-" and mkdtemp's six characters
// Made in a private folder once its owner holds the folder locked: a folder with the marker
// whose lock can be taken belongs to a process that has ended.
constexpr const char* kOwnedMarker = ".owned";
// The folder of the temporary folder that holds one user's private folders: this and the user's
// number. The temporary folder is shared and may be large; this one holds only the user's.
constexpr std::string_view kUserFolderPrefix = "zunrx.";
constexpr mode_t kOthersMayEnter = 077;

// Removes the private folders that ended processes left (a kill gives no time to remove them).
// Only folders of this user with the marker are looked at, and each is removed only while this
// process holds its lock, so no living process loses its folder. The base folder may be large
// and shared: entries are told apart by their names first, and looked at relative to it.
void RemoveAbandonedTempFolders(const fs::path& base) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(base.c_str()), closedir);
    if (!listing) return;
    const int baseFolder = dirfd(listing.get());
    while (const dirent* entry = readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name.size() != kTempFolderNameLength || !name.starts_with(kTempFolderPrefix)) continue;
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) continue;
        struct stat status {};
        if (fstatat(baseFolder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(status.st_mode) || status.st_uid != geteuid())
            continue;
        const int folder =
            openat(baseFolder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) continue;
        if (faccessat(folder, kOwnedMarker, F_OK, 0) == 0 &&
            flock(folder, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ignored;
            fs::remove_all(base / name, ignored);
        }
        close(folder);
    }
}

// The user's folder in the shared temporary folder, made when missing. Taken only when it is a
// real folder of this user that nobody else may enter; otherwise the private folders lie in the
// shared folder itself.
std::optional<std::string> UserTempFolder(const std::string& shared) {
    const std::string folder =
        shared + "/" + std::string(kUserFolderPrefix) + std::to_string(geteuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    struct stat status {};
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != geteuid() || (status.st_mode & kOthersMayEnter) != 0)
        return std::nullopt;
    return folder;
}

// The shared temporary folder's folder of this user's private folders, where there is one.
std::string TempFolderBase() {
    const char* base = std::getenv("TMPDIR");
    const std::string shared = (base != nullptr && *base != '\0') ? base : "/tmp";
    return UserTempFolder(shared).value_or(shared);
}

// The process's private temporary folder; removed with everything in it when the process ends
// normally, and by a later process when this one was killed.
struct TempFolderHolder {
    fs::path path;
    int lock = -1;  // the folder, held locked while the process lives
    void Make(const std::string& base) {
        std::string pattern = base + "/" + std::string(kTempFolderPrefix) + "XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            TakeErrno();
            return;
        }
        path = pattern;
        lock = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) == 0) {
            const int marker =
                open((path / kOwnedMarker).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (marker >= 0) close(marker);
        }
    }
    ~TempFolderHolder() {
        if (path.empty()) return;
        std::error_code ignored;
        fs::remove_all(path, ignored);
        if (lock >= 0) close(lock);
    }
};

struct PathState {
    // The folder of the private folders, found when the abandoned ones are removed, which is
    // done once, before the process's own folder is made.
    std::once_flag swept;
    std::string tempBase;
    // The private folder is made at its first use: most runs never write a temporary file.
    std::once_flag made;
    TempFolderHolder temp;
    std::optional<fs::path> state;  // the state folder once looked for; empty when unavailable
};

PathState& State() {
    static PathState state;
    return state;
}

fs::path HomeFolder() {
    const char* home = std::getenv("HOME");
    return (home != nullptr && *home != '\0') ? fs::path(home) : fs::temp_directory_path();
}

fs::path XdgFolder(const char* variable, const char* fallbackBelowHome) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value == '/') return fs::path(value) / "zunrx";
    return HomeFolder() / fallbackBelowHome / "zunrx";
}

bool MakeFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        SetLastSystemError(error);
        return false;
    }
    return true;
}

bool IsSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

// Length of a leading "x:" drive, 0 when there is none.
std::size_t DriveLength(std::wstring_view path) {
    if (path.size() >= 2 && path[1] == L':' &&
        ((path[0] >= L'a' && path[0] <= L'z') || (path[0] >= L'A' && path[0] <= L'Z')))
        return 2;
    return 0;
}

// When `path` (separators forward) starts with `folder` as a whole name, the rest after it.
std::optional<std::wstring_view> AfterFolder(std::wstring_view path, std::wstring_view folder) {
    if (path.size() < folder.size() || !EqualIgnoringCase(path.substr(0, folder.size()), folder))
        return std::nullopt;
    std::wstring_view rest = path.substr(folder.size());
    if (!rest.empty() && rest[0] != L'/') return std::nullopt;
    while (!rest.empty() && rest[0] == L'/') rest.remove_prefix(1);
    return rest;
}

// Stands for a mapped folder that could not be made, so that files in it fail to open instead of
// landing in the working folder.
const fs::path kUnavailableFolder = "/nonexistent/zunrx";

fs::path Join(const fs::path& folder, std::wstring_view rest) {
    const fs::path& base = folder.empty() ? kUnavailableFolder : folder;
    return rest.empty() ? base : base / fs::path(WideToUtf8(rest));
}

std::vector<std::wstring> SplitNames(std::wstring_view relative) {
    std::vector<std::wstring> names;
    std::wstring current;
    for (wchar_t c : relative) {
        if (IsSeparator(c)) {
            if (!current.empty()) names.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) names.push_back(std::move(current));
    return names;
}

// A folder's names in reading order, each with its upper-cased form, kept in one block of text
// with an open-addressed index over the upper-cased forms: a folder of many thousands of files
// costs a few allocations to keep and to drop.
class FolderNames {
public:
    // Room for the names of a folder whose listing takes about `bytes` (a folder's size).
    void Reserve(std::uint64_t bytes) {
        const std::size_t expected =
            static_cast<std::size_t>(std::min<std::uint64_t>(bytes, kMostReserved));
        text_.reserve(expected);
        entries_.reserve(expected / kBytesPerName);
    }

    // A name of at most 255 bytes, as a folder's names are.
    void Add(std::string_view name) {
        const std::size_t key = text_.size();
        AppendUpper(name, text_);
        const std::size_t keyLength = text_.size() - key;
        text_.append(name);
        entries_.push_back(
            {key, static_cast<std::uint16_t>(keyLength), static_cast<std::uint16_t>(name.size())});
    }

    // Builds the index once every name is added; of names with one upper-cased form, the first
    // added is found.
    void Index() {
        std::size_t size = 16;
        while (size < 2 * entries_.size()) size *= 2;
        slots_.assign(size, 0);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            std::size_t slot = Slot(Key(entries_[i]));
            while (slots_[slot] != 0 && Key(entries_[slots_[slot] - 1]) != Key(entries_[i]))
                slot = (slot + 1) & (slots_.size() - 1);
            if (slots_[slot] == 0) slots_[slot] = i + 1;
        }
    }

    // The name whose upper-cased form is `upper`.
    std::optional<std::string> Find(std::string_view upper) const {
        if (slots_.empty()) return std::nullopt;
        for (std::size_t slot = Slot(upper); slots_[slot] != 0;
             slot = (slot + 1) & (slots_.size() - 1)) {
            const Entry& entry = entries_[slots_[slot] - 1];
            if (Key(entry) == upper)
                return std::string(text_, entry.key + entry.keyLength, entry.nameLength);
        }
        return std::nullopt;
    }

    // The upper-cased form of a UTF-8 name, as the case-blind comparison of names sees it.
    static void AppendUpper(std::string_view name, std::string& out) {
        const bool ascii = std::all_of(name.begin(), name.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!ascii) {
            out += WideToUtf8(ToUpper(Utf8ToWide(name)));
            return;
        }
        const std::size_t start = out.size();
        out.resize(start + name.size());
        std::transform(
            name.begin(), name.end(), out.begin() + static_cast<std::ptrdiff_t>(start),
            [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; });
    }

private:
    struct Entry {
        std::size_t key;          // offset in text_ of the upper-cased form, which the name follows
        std::uint16_t keyLength;  // a name has at most 255 bytes, its upper-cased form 765
        std::uint16_t nameLength;
    };
    std::string_view Key(const Entry& entry) const {
        return std::string_view(text_).substr(entry.key, entry.keyLength);
    }
    std::size_t Slot(std::string_view key) const {
        return std::hash<std::string_view>()(key) & (slots_.size() - 1);
    }

    // What is reserved at most ahead of reading, and the size of a folder entry per name assumed.
    static constexpr std::uint64_t kMostReserved = std::uint64_t{16} << 20;
    static constexpr std::size_t kBytesPerName = 24;

    std::string text_;
    std::vector<Entry> entries_;
    std::vector<std::size_t> slots_;  // an entry's number and 1, or 0 for a free slot
};

// The names of the folders searched ignoring case, read once and kept while a folder is unchanged.
//
// A search path starts with the working folder, which may be a large folder of scans, and a name
// that is not there as written makes the search read the whole folder. A folder's listing is kept
// and used again while the folder's modification and change times (to the nanosecond), its size
// and its inode are those it had when the listing was read: making, removing or renaming a file in
// a folder changes them. A file system stamps times from a clock that ticks (a few milliseconds,
// or seconds on some), so a change made in the tick that stamped the folder before the listing
// was read would leave the stamp as it was. A listing read within such a tick of the folder's
// last change is therefore used for that one search only, and the folder is read again for the
// next.
class FolderListings {
public:
    // The name in `folder` equal to `name` ignoring case, the first one in the folder's reading
    // order when several are. Nothing when there is none or the folder cannot be read.
    std::optional<std::string> Find(const fs::path& folder, std::wstring_view name) {
        const std::optional<std::string> wanted = WideToUtf8Strict(ToUpper(name));
        if (!wanted) return std::nullopt;  // no name read from a folder has such a character
        struct stat status {};
        if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
        const std::lock_guard<std::mutex> hold(lock_);
        const Identity identity{status.st_dev, status.st_ino};
        auto kept = listings_.find(identity);
        if (kept == listings_.end() || !kept->second.settled ||
            !SameStamp(kept->second.stamp, status)) {
            std::optional<Listing> fresh = Read(folder, status);
            if (!fresh) return std::nullopt;
            if (listings_.size() >= kMostFoldersKept) listings_.clear();
            kept = listings_.insert_or_assign(identity, std::move(*fresh)).first;
        }
        return kept->second.names.Find(*wanted);
    }

private:
    using Identity = std::pair<dev_t, ino_t>;
    struct Stamp {
        timespec modified{};
        timespec changed{};
        off_t size = 0;
    };
    struct Listing {
        Stamp stamp;
        bool settled = false;  // read after the tick of the folder's last change had passed
        FolderNames names;
    };
    // Beyond this many folders the kept listings are dropped and read again as needed.
    static constexpr std::size_t kMostFoldersKept = 64;
    // The longest tick of a file system's clock that stamps times finer than seconds, and the
    // one assumed when a stamp has no fraction of a second.
    static constexpr std::int64_t kFineTickNs = 20'000'000;
    static constexpr std::int64_t kCoarseTickNs = 2'000'000'000;

    static bool SameTime(const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    }
    static bool SameStamp(const Stamp& stamp, const struct stat& status) {
        return SameTime(stamp.modified, status.st_mtim) &&
               SameTime(stamp.changed, status.st_ctim) && stamp.size == status.st_size;
    }
    static std::int64_t Nanoseconds(const timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    }

    static std::optional<Listing> Read(const fs::path& folder, const struct stat& status) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const std::unique_ptr<DIR, int (*)(DIR*)> names(opendir(folder.c_str()), closedir);
        if (!names) return std::nullopt;
        Listing listing;
        listing.stamp = {status.st_mtim, status.st_ctim, status.st_size};
        const std::int64_t lastChange =
            std::max(Nanoseconds(status.st_mtim), Nanoseconds(status.st_ctim));
        const std::int64_t tick = (status.st_mtim.tv_nsec == 0 && status.st_ctim.tv_nsec == 0)
                                      ? kCoarseTickNs
                                      : kFineTickNs;
        listing.settled = Nanoseconds(now) > lastChange + tick;
        listing.names.Reserve(static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0)));
        while (const dirent* entry = readdir(names.get())) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") listing.names.Add(name);
        }
        listing.names.Index();
        return listing;
    }

    std::mutex lock_;
    std::map<Identity, Listing> listings_;
};

FolderListings& Listings() {
    static FolderListings listings;
    return listings;
}

std::optional<fs::path> FindAsWritten(const fs::path& folder, std::wstring_view relative) {
    fs::path path = folder.empty() ? fs::path(".") : folder;
    for (const std::wstring& name : SplitNames(relative)) path /= fs::path(WideToUtf8(name));
    std::error_code error;
    if (!fs::exists(path, error)) return std::nullopt;
    return path;
}

std::optional<fs::path> FindInTree(const fs::path& root, std::wstring_view name) {
    std::error_code error;
    if (auto direct = FindIgnoringCase(root, name)) return direct;
    fs::recursive_directory_iterator walk(root, fs::directory_options::skip_permission_denied,
                                          error);
    if (error) return std::nullopt;
    for (auto end = fs::recursive_directory_iterator(); walk != end; walk.increment(error)) {
        if (error) break;
        if (EqualIgnoringCase(WidePath(walk->path().filename()), name)) return walk->path();
    }
    return std::nullopt;
}

}  // namespace

std::wstring ForwardSlashes(std::wstring_view path) {
    std::wstring out(path);
    for (wchar_t& c : out)
        if (c == L'\\') c = L'/';
    return out;
}

fs::path NativePath(std::wstring_view path) {
    const std::wstring forward = ForwardSlashes(path);
    std::wstring_view view = forward;
    if (auto rest = AfterFolder(view, L"c:/tmp")) return Join(PrivateTempFolder(), *rest);
    if (auto rest = AfterFolder(view, L"c:/temp")) return Join(StateFolder(), *rest);
    const std::size_t drive = DriveLength(view);
    if (drive > 0) {
        view.remove_prefix(drive);
        std::wstring rooted = L"/";
        while (!view.empty() && view[0] == L'/') view.remove_prefix(1);
        rooted += view;
        return fs::path(WideToUtf8(rooted));
    }
    return fs::path(WideToUtf8(view));
}

fs::path NativePath(std::string_view utf8Path) {
    return NativePath(Utf8ToWide(utf8Path));
}

std::wstring WidePath(const fs::path& path) {
    return Utf8ToWide(path.string());
}

void ClearAbandonedTempFolders() {
    PathState& state = State();
    std::call_once(state.swept, [&state] {
        state.tempBase = TempFolderBase();
        RemoveAbandonedTempFolders(state.tempBase);
    });
}

const fs::path& PrivateTempFolder() {
    PathState& state = State();
    std::call_once(state.made, [&state] {
        ClearAbandonedTempFolders();
        state.temp.Make(state.tempBase);
    });
    return state.temp.path;
}

const fs::path& StateFolder() {
    std::optional<fs::path>& folder = State().state;
    if (!folder) {
        fs::path wanted = XdgFolder("XDG_STATE_HOME", ".local/state");
        folder = MakeFolder(wanted) ? wanted : fs::path();
    }
    return *folder;
}

fs::path ConfigFolder() {
    fs::path folder = XdgFolder("XDG_CONFIG_HOME", ".config");
    MakeFolder(folder);
    return folder;
}

fs::path DocumentsFolder() {
    const char* value = std::getenv("XDG_DOCUMENTS_DIR");
    fs::path folder =
        (value != nullptr && *value == '/') ? fs::path(value) : HomeFolder() / "Documents";
    MakeFolder(folder);
    return folder;
}

std::optional<fs::path> FindIgnoringCase(const fs::path& folder, std::wstring_view relative) {
    fs::path current = folder.empty() ? fs::path(".") : folder;
    for (const std::wstring& name : SplitNames(relative)) {
        std::error_code error;
        fs::path exact = current / fs::path(WideToUtf8(name));
        if (fs::exists(exact, error)) {
            current = std::move(exact);
            continue;
        }
        std::optional<std::string> found = Listings().Find(current, name);
        if (!found) return std::nullopt;
        current /= fs::path(*found);
    }
    return current;
}

std::optional<fs::path> FindSupportFile(std::wstring_view name, std::span<const fs::path> folders) {
    std::error_code error;
    const fs::path asWritten = NativePath(name);
    if (asWritten.is_absolute() || asWritten.has_parent_path()) {
        if (fs::exists(asWritten, error)) return asWritten;
        if (asWritten.is_absolute())
            return FindIgnoringCase("/", WidePath(asWritten.relative_path()));
    }
    // The name as written is looked for in every folder before any folder is read to find it
    // ignoring case, so that a file where it is installed is found without reading the names of
    // a working folder of thousands of scans.
    for (const fs::path& folder : folders)
        if (auto exact = FindAsWritten(folder, name)) return exact;
    for (const fs::path& folder : folders)
        if (auto found = FindIgnoringCase(folder, name)) return found;
    return std::nullopt;
}

std::optional<fs::path> FindFontFile(std::wstring_view name, std::span<const fs::path> folders) {
    for (const fs::path& folder : folders)
        if (auto found = FindInTree(folder, name)) return found;
    const fs::path system[] = {HomeFolder() / ".local/share/fonts", "/usr/local/share/fonts",
                               "/usr/share/fonts"};
    for (const fs::path& folder : system)
        if (auto found = FindInTree(folder, name)) return found;
    return std::nullopt;
}

fs::path ExecutablePath() {
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : path;
}

}  // namespace zun::os
