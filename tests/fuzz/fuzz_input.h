// An input of a fuzz run as a file: created exclusively in the process's private temporary
// folder, written whole, and removed when the object goes.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_entries.h"
#include "platform/os/temp_files.h"

namespace zun::fuzz {

class InputFile {
public:
    InputFile(Input input, std::wstring_view extension) : file_(L"fuzz", extension) {
        if (!file_.ok()) return;
        std::ofstream out(file_.Path(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(input.data()),
                  static_cast<std::streamsize>(input.size()));
        written_ = static_cast<bool>(out);
    }
    bool ok() const { return written_; }
    const std::filesystem::path& Path() const { return file_.Path(); }
    std::string Narrow() const { return file_.Path().string(); }

private:
    os::TempFile file_;
    bool written_ = false;
};

// A stream over the input file, closed when the object goes.
class InputStream {
public:
    explicit InputStream(const InputFile& file)
        : stream_(file.ok() ? std::fopen(file.Narrow().c_str(), "rb") : nullptr) {}
    ~InputStream() {
        if (stream_) std::fclose(stream_);
    }
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;
    std::FILE* get() const { return stream_; }

private:
    std::FILE* stream_;
};

}  // namespace zun::fuzz
