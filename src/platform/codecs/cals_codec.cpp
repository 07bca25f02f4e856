// CALS Type I raster files: a text header of sixteen 128-byte records ("rtype: 1",
// "rpelcnt: 001728,002200", "rdensty: 0200", "rorient: 000,270"...) followed by the page coded in
// CCITT Group 4, rows top to bottom, the leftmost pixel in the top bit, 1 is black.
#include <charconv>
#include <cstdio>
#include <string>

#include "platform/codecs/codec_internal.h"

namespace zun::codecs::detail {

namespace {

constexpr std::size_t kRecordBytes = 128;
constexpr std::size_t kRecordCount = 16;
constexpr std::size_t kHeaderBytes = kRecordBytes * kRecordCount;
constexpr std::uint32_t kMaxCalsSide = 999999;  // six digits in "rpelcnt"
constexpr std::string_view kNormalOrientation = "000,270";

// The value of "key:" in the header records, blanks trimmed; empty when absent.
std::string HeaderValue(std::string_view header, std::string_view key) {
    for (std::size_t record = 0; record < header.size(); record += kRecordBytes) {
        std::string_view text = header.substr(record, kRecordBytes);
        const std::size_t colon = text.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = text.substr(0, colon);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\0'))
            name.remove_prefix(1);
        if (name != key) continue;
        std::string_view value = text.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\0' ||
                                  value.back() == '\r' || value.back() == '\n'))
            value.remove_suffix(1);
        return std::string(value);
    }
    return {};
}

bool ParseNumber(std::string_view text, std::uint32_t& value) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr != text.data();
}

class CalsReader final : public RowReader {
public:
    Status Open(std::span<const std::uint8_t> file);
    Status ReadRow(std::uint8_t* row) override { return decoder_->ReadRow(row); }

private:
    std::unique_ptr<G4Decoder> decoder_;
};

Status CalsReader::Open(std::span<const std::uint8_t> file) {
    if (file.size() < kHeaderBytes) return Status::kBadFormat;
    const std::string_view header(reinterpret_cast<const char*>(file.data()), kHeaderBytes);
    const std::string type = HeaderValue(header, "rtype");
    const std::string count = HeaderValue(header, "rpelcnt");
    if (type.empty() || count.empty()) return Status::kBadFormat;
    if (type != "1") return Status::kUnsupported;
    const std::string orientation = HeaderValue(header, "rorient");
    if (!orientation.empty() && orientation != kNormalOrientation) return Status::kUnsupported;
    const std::size_t comma = count.find(',');
    std::uint32_t width = 0, height = 0;
    if (comma == std::string::npos ||
        !ParseNumber(std::string_view(count).substr(0, comma), width) ||
        !ParseNumber(std::string_view(count).substr(comma + 1), height))
        return Status::kBadFormat;
    if (const Status sides = CheckSides(width, height); sides != Status::kOk) return sides;
    std::uint32_t density = 0;
    if (ParseNumber(HeaderValue(header, "rdensty"), density) && density > 0)
        info_.resolution = {static_cast<double>(density), static_cast<double>(density)};
    info_.width = width;
    info_.height = height;
    info_.layout = PixelLayout::kBitonal;
    return OpenG4Decoder(file.subspan(kHeaderBytes), width, height, decoder_);
}

class CalsWriter final : public RowWriter {
public:
    CalsWriter(std::vector<std::uint8_t>& sink, const RasterInfo& info)
        : sink_(sink), info_(info) {}
    Status Open() { return OpenG4Encoder(info_.width, info_.height, encoder_); }
    Status WriteRow(const std::uint8_t* row) override { return encoder_->WriteRow(row); }
    Status Finish() override;

private:
    std::string Header() const;

    std::vector<std::uint8_t>& sink_;
    RasterInfo info_;
    std::unique_ptr<G4Encoder> encoder_;
};

std::string CalsWriter::Header() const {
    char pels[64], density[32];
    std::snprintf(pels, sizeof pels, "rpelcnt: %06u,%06u", info_.width, info_.height);
    const double dpi = info_.resolution.xDpi > 0 ? info_.resolution.xDpi : info_.resolution.yDpi;
    std::snprintf(density, sizeof density, "rdensty: %04u",
                  static_cast<unsigned>(dpi > 0 && dpi < 10000 ? dpi + 0.5 : 0));
    const std::string records[] = {"srcdocid: NONE", "dstdocid: NONE",   "txtfilid: NONE",
                                   "figid: NONE",    "srcgph: NONE",     "doccls: NONE",
                                   "rtype: 1",       "rorient: 000,270", pels,
                                   density,          "notes: NONE"};
    std::string header;
    for (const std::string& record : records) {
        header += record;
        header.resize(header.size() + kRecordBytes - record.size(), ' ');
    }
    header.resize(kHeaderBytes, ' ');
    return header;
}

Status CalsWriter::Finish() {
    std::vector<std::uint8_t> coded;
    if (const Status finished = encoder_->Finish(coded); finished != Status::kOk) return finished;
    const std::string header = Header();
    sink_.insert(sink_.end(), header.begin(), header.end());
    sink_.insert(sink_.end(), coded.begin(), coded.end());
    return Status::kOk;
}

}  // namespace

Status OpenCalsReader(std::span<const std::uint8_t> file, std::unique_ptr<RowReader>& reader) {
    auto cals = std::make_unique<CalsReader>();
    const Status status = cals->Open(file);
    if (status == Status::kOk) reader = std::move(cals);
    return status;
}

Status OpenCalsWriter(std::vector<std::uint8_t>& sink, const RasterInfo& info,
                      std::unique_ptr<RowWriter>& writer) {
    if (info.layout != PixelLayout::kBitonal) return Status::kUnsupported;
    if (info.width > kMaxCalsSide || info.height > kMaxCalsSide) return Status::kTooLarge;
    auto cals = std::make_unique<CalsWriter>(sink, info);
    const Status status = cals->Open();
    if (status == Status::kOk) writer = std::move(cals);
    return status;
}

}  // namespace zun::codecs::detail
