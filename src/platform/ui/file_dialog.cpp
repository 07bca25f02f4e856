// The open and save dialogs answered through the console; see file_dialog.h.
//
// The dialog holds a folder, a file name and a type. Answers change them; "accept" checks the
// choice as the system's dialog would (a name is given, its folder exists, an open dialog's file
// exists when it must, a save dialog asks before a file is replaced) and returns it.
#include "platform/ui/file_dialog.h"

#include <algorithm>
#include <filesystem>

#include "platform/os/numbers.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "platform/ui/console.h"
#include "platform/ui/message_box.h"

namespace zun::ui {

namespace fs = std::filesystem;

namespace {

// The files of the folder listed with the dialog, at most.
constexpr std::size_t kFilesListed = 40;

std::wstring_view Trim(std::wstring_view text) {
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t' || text.back() == L'\r'))
        text.remove_suffix(1);
    return text;
}

std::wstring Unquote(std::wstring_view text) {
    text = Trim(text);
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"')
        text = text.substr(1, text.size() - 2);
    return std::wstring(text);
}

// "*.TIF" against a name, ignoring case; only "*" and "?" are special.
bool Matches(std::wstring_view pattern, std::wstring_view name) {
    if (pattern.empty()) return name.empty();
    if (pattern[0] == L'*') {
        for (std::size_t skip = 0; skip <= name.size(); ++skip)
            if (Matches(pattern.substr(1), name.substr(skip))) return true;
        return false;
    }
    if (name.empty()) return false;
    if (pattern[0] != L'?' && os::ToUpperChar(pattern[0]) != os::ToUpperChar(name[0])) return false;
    return Matches(pattern.substr(1), name.substr(1));
}

bool IsAbsolute(std::wstring_view path) {
    return (!path.empty() && (path[0] == L'/' || path[0] == L'\\')) ||
           (path.size() >= 2 && path[1] == L':');
}

std::wstring NamePart(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring FolderPart(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

class FileDialog {
public:
    explicit FileDialog(const FileDialogRequest& request)
        : request_(request), filters_(ParseFilterString(request.filter)) {
        folder_ = os::ForwardSlashes(request.folder);
        name_ = os::ForwardSlashes(request.fileName);
        if (!IsAbsolute(name_) && !FolderPart(name_).empty() && folder_.empty()) {
            folder_ = FolderPart(name_);
            name_ = NamePart(name_);
        }
        index_ = std::clamp<std::int32_t>(request.filterIndex, 1,
                                          std::max<std::int32_t>(1, std::int32_t(filters_.size())));
    }

    std::optional<FileDialogResult> Run();

private:
    std::wstring Listing() const;
    std::wstring Path() const;
    std::optional<FileDialogResult> TryAccept();
    void Refuse(const std::wstring& answer, const std::wstring& why) {
        Console().Refuse(answer, why);
    }

    const FileDialogRequest& request_;
    std::vector<FileFilter> filters_;
    std::wstring folder_;
    std::wstring name_;
    std::int32_t index_ = 1;
    std::wstring answer_;
};

std::wstring FileDialog::Path() const {
    if (IsAbsolute(name_) || folder_.empty()) return name_;
    std::wstring folder = folder_;
    if (folder.back() != L'/') folder += L'/';
    return folder + name_;
}

std::wstring FileDialog::Listing() const {
    std::wstring out = request_.kind == FileDialogKind::kOpen ? L"Open file" : L"Save file";
    if (!request_.title.empty()) out += L": " + request_.title;
    out += L"\n  folder = " + (folder_.empty() ? L"." : folder_) + L"\n  file = " + name_ + L"\n";
    for (std::size_t i = 0; i < filters_.size(); ++i)
        out += std::wstring(std::int32_t(i) + 1 == index_ ? L"  * " : L"    ") + L"type " +
               std::to_wstring(i + 1) + L": " + filters_[i].description + L"\n";
    // The folder's files of the chosen type, to choose from.
    std::error_code error;
    const fs::path folder = os::NativePath(folder_.empty() ? L"." : folder_);
    std::vector<std::wstring> names;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::wstring name = os::WidePath(it->path().filename());
        const bool wanted =
            filters_.empty() ||
            std::any_of(filters_[index_ - 1].patterns.begin(), filters_[index_ - 1].patterns.end(),
                        [&](const std::wstring& p) { return Matches(p, name); });
        if (wanted || it->is_directory(error))
            names.push_back(it->is_directory(error) ? name + L"/" : name);
    }
    std::sort(names.begin(), names.end());
    for (std::size_t i = 0; i < std::min(names.size(), kFilesListed); ++i)
        out += L"      " + names[i] + L"\n";
    if (names.size() > kFilesListed)
        out += L"      ... " + std::to_wstring(names.size() - kFilesListed) + L" more\n";
    out += L"  (answers: file = NAME, folder = PATH, type = N, accept, cancel, list)\n";
    return out;
}

std::optional<FileDialogResult> FileDialog::TryAccept() {
    if (Trim(name_).empty()) {
        Refuse(answer_, L"no file name is given");
        return std::nullopt;
    }
    if (request_.onAccept) name_ = request_.onAccept(index_, name_);
    if (!request_.defaultExtension.empty() && NamePart(name_).find(L'.') == std::wstring::npos)
        name_ += L"." + request_.defaultExtension;
    const std::wstring path = Path();
    const fs::path native = os::NativePath(path);
    std::error_code error;
    if (request_.pathMustExist && native.has_parent_path() &&
        !fs::is_directory(native.parent_path(), error)) {
        Refuse(answer_, L"the folder of " + path + L" does not exist");
        return std::nullopt;
    }
    const bool exists = fs::exists(native, error);
    if (request_.kind == FileDialogKind::kOpen && request_.fileMustExist && !exists) {
        Refuse(answer_, L"the file " + path + L" does not exist");
        return std::nullopt;
    }
    if (exists && fs::is_directory(native, error)) {
        folder_ = path;
        name_.clear();
        Console().Show(Listing());
        return std::nullopt;
    }
    if (request_.kind == FileDialogKind::kSave && request_.overwritePrompt && exists) {
        const std::int32_t replace = MessageBox(
            path + L" already exists.\nDo you want to replace it?",
            request_.title.empty() ? L"Save file" : request_.title, MB_YESNO | MB_ICONEXCLAMATION);
        if (replace != IDYES) return std::nullopt;
    }
    return FileDialogResult{path, index_};
}

std::optional<FileDialogResult> FileDialog::Run() {
    DialogConsole& console = Console();
    console.Show(Listing());
    for (;;) {
        const std::optional<std::wstring> answer = console.ReadAnswer(request_.title);
        if (!answer) return std::nullopt;
        answer_ = *answer;
        const std::wstring_view line = Trim(*answer);
        if (line.empty() || line == L"list") {
            console.Show(Listing());
            continue;
        }
        if (line == L"cancel") return std::nullopt;
        if (line == L"accept" || line == L"ok") {
            if (auto result = TryAccept()) return result;
            continue;
        }
        const std::size_t equals = line.find(L'=');
        const std::wstring key(
            Trim(line.substr(0, equals == std::wstring_view::npos ? 0 : equals)));
        const std::wstring value =
            equals == std::wstring_view::npos ? L"" : Unquote(line.substr(equals + 1));
        if (key == L"file") {
            name_ = os::ForwardSlashes(value);
        } else if (key == L"folder") {
            std::error_code error;
            if (!fs::is_directory(os::NativePath(value), error)) {
                Refuse(*answer, L"the folder " + value + L" does not exist");
                continue;
            }
            folder_ = os::ForwardSlashes(value);
            console.Show(Listing());
        } else if (key == L"type") {
            const auto number = os::ParseInt64(value);
            if (!number || *number < 1 || *number > std::int64_t(filters_.size())) {
                Refuse(*answer, L"the types are numbered 1 to " + std::to_wstring(filters_.size()));
                continue;
            }
            index_ = static_cast<std::int32_t>(*number);
            if (request_.onTypeChange) name_ = request_.onTypeChange(index_, name_);
        } else {
            Refuse(*answer, L"expected file = NAME, folder = PATH, type = N, accept or cancel");
        }
    }
}

}  // namespace

std::vector<FileFilter> ParseFilterString(const std::wstring& filter) {
    std::vector<FileFilter> filters;
    std::vector<std::wstring> fields;
    std::size_t start = 0;
    while (start <= filter.size()) {
        std::size_t end = filter.find(L'|', start);
        if (end == std::wstring::npos) end = filter.size();
        if (end == start) break;  // an empty field ("||" or the end) closes the list
        fields.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        FileFilter entry{fields[i], {}};
        std::size_t at = 0;
        const std::wstring& patterns = fields[i + 1];
        while (at <= patterns.size()) {
            std::size_t end = patterns.find(L';', at);
            if (end == std::wstring::npos) end = patterns.size();
            const std::wstring pattern(Trim(std::wstring_view(patterns).substr(at, end - at)));
            if (!pattern.empty()) entry.patterns.push_back(pattern);
            at = end + 1;
        }
        filters.push_back(std::move(entry));
    }
    return filters;
}

std::wstring FileDialogResult::FileTitle() const {
    return NamePart(path);
}

std::wstring FileDialogResult::Extension() const {
    const std::wstring name = NamePart(path);
    const std::size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
}

std::optional<FileDialogResult> RunFileDialog(const FileDialogRequest& request) {
    FileDialog dialog(request);
    return dialog.Run();
}

}  // namespace zun::ui
