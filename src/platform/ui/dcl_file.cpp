// The parser of dialog definition files and the expansion of prototypes; see dcl_file.h.
//
// Loading reads the whole grammar of a file and its includes but only keeps their texts; the first
// question builds, from those texts, `Raw` definitions exactly as written: a name, the name it
// derives from, its attributes and its children (each a Raw of its own, or a reference to a
// prototype by name). Expansion turns a Raw into a TileDefinition by walking down the chain of
// derivations to a base tile type: the base's attributes come first and the derived ones override
// them; the base's children come first and the derived ones follow. Names are looked up in the
// file, then in the files it includes, then in the built-in base definitions. A chain that loops,
// or nests deeper than `kMaxDepth`, is an error rather than a crash.
#include "platform/ui/dcl_file.h"

#include <algorithm>
#include <array>
#include <deque>
#include <set>

#include "platform/os/file_replace.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"

namespace zun::ui {

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kMaxDepth = 64;         // derivations and nesting of one tile
constexpr std::int32_t kMaxIncludeDepth = 16;  // files including files

// Dialog files are UTF-8; an older file in code page 1252 is read as such rather than garbled.
std::wstring DecodeFileText(const std::string& bytes) {
    if (auto text = os::Utf8ToWideStrict(bytes)) return std::move(*text);
    return os::Cp1252ToWide(bytes);
}

// The tile types that are built in; every definition derives from one of them in the end.
constexpr const wchar_t* kBaseTypes[] = {
    L"dialog",
    L"row",
    L"column",
    L"boxed_row",
    L"boxed_column",
    L"radio_row",
    L"radio_column",
    L"boxed_radio_row",
    L"boxed_radio_column",
    L"concatenation",
    L"paragraph",
    L"button",
    L"edit_box",
    L"toggle",
    L"radio_button",
    L"list_box",
    L"popup_list",
    L"slider",
    L"image",
    L"image_button",
    L"text",
    L"text_part",
    L"spacer",
};

// The standard prototypes every dialog file may use.
constexpr const wchar_t* kBaseDefinitions =
    LR"(
spacer_0 : spacer { height = 0; width = 0; horizontal_margin = none; vertical_margin = none; }
spacer_1 : spacer { height = 1; width = 1; horizontal_margin = none; vertical_margin = none; }
default_button : button { is_default = true; }
retirement_button : button { fixed_width = true; width = 8; alignment = centered; }
ok_button : retirement_button { label = "OK"; key = "accept"; is_default = true; }
cancel_button : retirement_button { label = "Cancel"; key = "cancel"; is_cancel = true; }
help_button : retirement_button { label = "&Help"; key = "help"; is_help = true; }
info_button : retirement_button { label = "&Info..."; key = "info"; }
errtile : text { label = ""; key = "error"; width = 35; is_error_tile = true; }
ok_only : column { fixed_width = true; alignment = centered; : ok_button { is_cancel = true; } }
ok_cancel : row { fixed_width = true; alignment = centered; ok_button; cancel_button; }
ok_cancel_help : row { fixed_width = true; alignment = centered; ok_button; cancel_button;
                       help_button; }
ok_cancel_help_info : row { fixed_width = true; alignment = centered; ok_button; cancel_button;
                            help_button; info_button; }
ok_cancel_err : column { ok_cancel; errtile; }
ok_cancel_help_errtile : column { ok_cancel_help; errtile; }
image_block : image { is_tab_stop = false; }
edit12_box : edit_box { edit_width = 12; edit_limit = 12; }
edit10_box : edit_box { edit_width = 10; edit_limit = 10; }
)";

bool IsBaseType(const std::wstring& name) {
    return std::any_of(std::begin(kBaseTypes), std::end(kBaseTypes),
                       [&](const wchar_t* type) { return name == type; });
}

}  // namespace

struct DclFile::Raw {
    std::wstring name;
    std::wstring base;       // what it derives from; empty for a reference
    bool reference = false;  // a child written as "name;"
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    std::vector<std::shared_ptr<Raw>> children;
    std::shared_ptr<const std::wstring> file;  // one name shared by every definition of a file
    std::int32_t line = 0;
};

// Reads one file's text, following its includes. A check reads the whole grammar, reads the
// included files and keeps their texts in `sources`, but makes nothing; a build makes the Raw
// definitions, taking each included text from `sources` in the order the check kept them. Both
// walk the same texts with the same grammar, so a text the check passed builds without an error.
class DclParser {
public:
    DclParser(const std::wstring& text, std::wstring fileName, DclError* error,
              std::deque<DclFile::Source>& sources, std::size_t* nextSource)
        : text_(text),
          file_(std::make_shared<const std::wstring>(std::move(fileName))),
          error_(error),
          sources_(sources),
          nextSource_(nextSource) {}

    // Reads the text into `target`; a check passes none.
    bool ParseInto(DclFile::Definitions* target, const fs::path& origin, std::int32_t includeDepth);

private:
    enum class Token : std::uint8_t { kEnd, kName, kString, kNumber, kPunct, kInclude, kBad };

    bool Fail(const std::wstring& message) {
        if (error_ != nullptr && error_->message.empty()) *error_ = {*file_, tokenLine_, message};
        return false;
    }
    // A token that cannot be read: the error is kept and the parse stops.
    Token Bad(const std::wstring& message) {
        Fail(message);
        return token_ = Token::kBad;
    }
    // The token read is not what the grammar wants here; a bad token has said why already.
    bool Unexpected(const std::wstring& message) {
        return token_ == Token::kBad ? false : Fail(message);
    }
    void SkipSpaceAndComments();
    Token Next();
    bool Expect(wchar_t punct, const wchar_t* what);
    bool Building() const { return nextSource_ != nullptr; }
    // An included file's text: read and kept by a check, taken from the kept ones by a build.
    bool TakeIncluded(const fs::path& origin, const DclFile::Source*& included);
    // The rest of a definition into `raw`; a check passes none.
    bool ParseBody(DclFile::Raw* raw, std::int32_t depth);
    bool ParseValue(std::wstring* value);
    bool ParseDefinitionTail(DclFile::Raw* raw, std::int32_t depth);

    const std::wstring& text_;
    std::shared_ptr<const std::wstring> file_;
    DclError* error_;
    std::deque<DclFile::Source>& sources_;
    std::size_t* nextSource_;  // the next kept text a build takes; null in a check
    std::size_t at_ = 0;
    std::int32_t line_ = 1;
    std::int32_t tokenLine_ = 1;
    Token token_ = Token::kEnd;
    // The text of the last token: a piece of the file's text, or of `quoted_` for a quoted text,
    // whose escapes are resolved there.
    std::wstring_view lexeme_;
    std::wstring quoted_;
};

namespace {

// What each ASCII character can be part of; one look-up in place of a chain of comparisons.
constexpr std::uint8_t kSpaceChar = 1;   // skipped between tokens (the line end apart)
constexpr std::uint8_t kNameChar = 2;    // letters, digits, '_' and '$'
constexpr std::uint8_t kNumberChar = 4;  // digits, '.', signs and exponents

constexpr std::array<std::uint8_t, 128> kCharKinds = [] {
    std::array<std::uint8_t, 128> kinds{};
    for (const char c : {' ', '\t', '\r', '\f'}) kinds[static_cast<std::size_t>(c)] = kSpaceChar;
    for (char c = 'a'; c <= 'z'; ++c) kinds[static_cast<std::size_t>(c)] = kNameChar;
    for (char c = 'A'; c <= 'Z'; ++c) kinds[static_cast<std::size_t>(c)] = kNameChar;
    for (char c = '0'; c <= '9'; ++c) kinds[static_cast<std::size_t>(c)] = kNameChar | kNumberChar;
    kinds['_'] = kinds['$'] = kNameChar;
    for (const char c : {'.', '-', '+'}) kinds[static_cast<std::size_t>(c)] = kNumberChar;
    kinds['e'] = kinds['E'] = kNameChar | kNumberChar;
    return kinds;
}();

bool IsKind(wchar_t ch, std::uint8_t kind) {
    return static_cast<std::uint32_t>(ch) < kCharKinds.size() &&
           (kCharKinds[static_cast<std::size_t>(ch)] & kind) != 0;
}
bool IsNameChar(wchar_t ch) {
    return IsKind(ch, kNameChar);
}
bool IsNumberChar(wchar_t ch) {
    return IsKind(ch, kNumberChar);
}

}  // namespace

// The scans below walk a pointer over the text, which keeps the position out of memory while a
// run of spaces, a name or a quoted text goes by.
void DclParser::SkipSpaceAndComments() {
    const wchar_t* const begin = text_.data();
    const wchar_t* const end = begin + text_.size();
    const wchar_t* at = begin + at_;
    std::int32_t line = line_;
    while (at < end) {
        const wchar_t c = *at;
        if (IsKind(c, kSpaceChar) || c == 0xFEFF) {
            ++at;
        } else if (c == L'\n') {
            ++line;
            ++at;
        } else if (c == L'/' && at + 1 < end && at[1] == L'/') {
            while (at < end && *at != L'\n') ++at;
        } else if (c == L'/' && at + 1 < end && at[1] == L'*') {
            at += 2;
            while (at + 1 < end && !(at[0] == L'*' && at[1] == L'/')) {
                if (*at == L'\n') ++line;
                ++at;
            }
            at = std::min(at + 2, end);
        } else {
            break;
        }
    }
    at_ = static_cast<std::size_t>(at - begin);
    line_ = line;
}

DclParser::Token DclParser::Next() {
    SkipSpaceAndComments();
    tokenLine_ = line_;
    lexeme_ = {};
    if (at_ >= text_.size()) return token_ = Token::kEnd;
    const wchar_t c = text_[at_];
    // The token that starts here and runs while `part` holds, as a piece of the text.
    const auto takeWhile = [&](std::size_t start, auto part) {
        const wchar_t* const begin = text_.data();
        const wchar_t* const end = begin + text_.size();
        const wchar_t* at = begin + at_;
        while (at < end && part(*at)) ++at;
        at_ = static_cast<std::size_t>(at - begin);
        lexeme_ = std::wstring_view(text_).substr(start, at_ - start);
    };
    if (c == L'"') {
        // Most texts hold no escape: they are pieces of the file's text as they stand.
        const wchar_t* const first = text_.data() + at_ + 1;
        const wchar_t* const end = text_.data() + text_.size();
        const wchar_t* stop = first;
        while (stop < end && *stop != L'"' && *stop != L'\\' && *stop != L'\n') ++stop;
        if (stop < end && *stop == L'"') {
            lexeme_ = std::wstring_view(first, static_cast<std::size_t>(stop - first));
            at_ = static_cast<std::size_t>(stop + 1 - text_.data());
            return token_ = Token::kString;
        }
        quoted_.clear();
        for (++at_; at_ < text_.size() && text_[at_] != L'"'; ++at_) {
            wchar_t ch = text_[at_];
            if (ch == L'\n') return Bad(L"a text runs to the end of its line");
            if (ch == L'\\' && at_ + 1 < text_.size()) {
                ch = text_[++at_];
                if (ch == L'\n') ++line_;  // a line joined to the next is still a line of the file
                ch = ch == L'n' ? L'\n' : ch == L't' ? L'\t' : ch;
            }
            quoted_.push_back(ch);
        }
        if (at_ >= text_.size()) return Bad(L"a text is not closed");
        ++at_;
        lexeme_ = quoted_;
        return token_ = Token::kString;
    }
    if (c == L'@') {
        ++at_;
        takeWhile(at_, IsNameChar);
        if (lexeme_ != L"include") return Bad(L"unknown directive @" + std::wstring(lexeme_));
        return token_ = Token::kInclude;
    }
    if ((c >= L'0' && c <= L'9') || c == L'-' || c == L'+' || c == L'.') {
        takeWhile(at_, IsNumberChar);
        return token_ = Token::kNumber;
    }
    if (IsNameChar(c)) {
        takeWhile(at_, IsNameChar);
        return token_ = Token::kName;
    }
    if (c == L':' || c == L'{' || c == L'}' || c == L';' || c == L'=') {
        lexeme_ = std::wstring_view(text_).substr(at_++, 1);
        return token_ = Token::kPunct;
    }
    return Bad(std::wstring(L"unexpected character '") + c + L"'");
}

bool DclParser::Expect(wchar_t punct, const wchar_t* what) {
    if (Next() == Token::kPunct && lexeme_[0] == punct) return true;
    if (token_ == Token::kBad) return false;
    return Fail(std::wstring(L"expected ") + what);
}

bool DclParser::ParseValue(std::wstring* value) {
    const Token token = Next();
    if (token != Token::kString && token != Token::kNumber && token != Token::kName)
        return Unexpected(L"expected a value");
    if (value != nullptr) *value = lexeme_;
    return Expect(L';', L"';' after a value");
}

// After "name :" or ":" - the base name, then a body in braces or a ";".
bool DclParser::ParseDefinitionTail(DclFile::Raw* raw, std::int32_t depth) {
    if (Next() != Token::kName) return Unexpected(L"expected a tile type");
    if (raw != nullptr) raw->base = lexeme_;
    if (Next() != Token::kPunct) return Unexpected(L"expected '{'");
    if (lexeme_[0] == L';') return true;
    if (lexeme_[0] != L'{') return Fail(L"expected '{'");
    return ParseBody(raw, depth + 1);
}

bool DclParser::ParseBody(DclFile::Raw* raw, std::int32_t depth) {
    if (depth > kMaxDepth) return Fail(L"tiles nest too deeply");
    for (;;) {
        const Token token = Next();
        if (token == Token::kBad) return false;
        if (token == Token::kEnd) return Fail(L"a '{' is not closed");
        if (token == Token::kPunct && lexeme_[0] == L'}') return true;
        if (token == Token::kPunct && lexeme_[0] == L';') continue;  // a stray ';' is harmless
        // A child starts at this token; an attribute makes none.
        const std::int32_t line = tokenLine_;
        const auto newChild = [&](std::wstring_view name) -> DclFile::Raw* {
            if (raw == nullptr) return nullptr;
            auto& child = raw->children.emplace_back(std::make_shared<DclFile::Raw>());
            child->name = name;
            child->file = file_;
            child->line = line;
            return child.get();
        };
        if (token == Token::kPunct && lexeme_[0] == L':') {
            if (!ParseDefinitionTail(newChild({}), depth)) return false;
            continue;
        }
        if (token != Token::kName) return Fail(L"expected an attribute or a tile");
        const std::wstring_view name = lexeme_;  // a piece of the text, which outlives the parse
        if (Next() != Token::kPunct)
            return Unexpected(L"expected '=', ';' or ':' after " + std::wstring(name));
        if (lexeme_[0] == L'=') {
            if (raw == nullptr) {
                if (!ParseValue(nullptr)) return false;
                continue;
            }
            auto& [attribute, value] = raw->attributes.emplace_back(name, std::wstring());
            if (!ParseValue(&value)) return false;
        } else if (lexeme_[0] == L';') {
            if (DclFile::Raw* child = newChild(name)) child->reference = true;
        } else if (lexeme_[0] == L':') {
            if (!ParseDefinitionTail(newChild(name), depth)) return false;
        } else {
            return Fail(L"expected '=', ';' or ':' after " + std::wstring(name));
        }
    }
}

bool DclParser::TakeIncluded(const fs::path& origin, const DclFile::Source*& included) {
    if (Building()) {
        if (*nextSource_ >= sources_.size()) return Fail(L"an included file was not kept");
        included = &sources_[(*nextSource_)++];
        return true;
    }
    const fs::path folder = origin.has_parent_path() ? origin.parent_path() : fs::path(".");
    const std::wstring includedName(lexeme_);
    const auto found = os::FindIgnoringCase(folder, includedName);
    if (!found) return Fail(L"cannot find the included file " + includedName);
    std::string bytes;
    if (os::ReadFileContents(*found, bytes)) return Fail(L"cannot read " + includedName);
    included = &sources_.emplace_back(DclFile::Source{DecodeFileText(bytes), *found});
    return true;
}

bool DclParser::ParseInto(DclFile::Definitions* target, const fs::path& origin,
                          std::int32_t includeDepth) {
    for (;;) {
        const Token token = Next();
        if (token == Token::kEnd) return true;
        if (token == Token::kBad) return false;
        if (token == Token::kInclude) {
            if (Next() != Token::kString) return Fail(L"expected a file name after @include");
            if (includeDepth >= kMaxIncludeDepth)
                return Fail(L"files include each other too deeply");
            const DclFile::Source* source = nullptr;
            if (!TakeIncluded(origin, source)) return false;
            DclFile::Definitions included;
            DclParser parser(source->text, os::WidePath(source->path), error_, sources_,
                             nextSource_);
            if (!parser.ParseInto(target != nullptr ? &included : nullptr, source->path,
                                  includeDepth + 1))
                return false;
            // Included definitions are found after the file's own.
            if (target != nullptr)
                for (auto& [name, raw] : included.byName)
                    if (!target->byName.contains(name)) target->byName[name] = raw;
            continue;
        }
        if (token != Token::kName) return Fail(L"expected a definition name");
        std::shared_ptr<DclFile::Raw> raw;
        if (target != nullptr) {
            raw = std::make_shared<DclFile::Raw>();
            raw->name = lexeme_;
            raw->file = file_;
            raw->line = tokenLine_;
        }
        if (!Expect(L':', L"':' after a definition name")) return false;
        if (!ParseDefinitionTail(raw.get(), 0)) return false;
        if (target == nullptr) continue;
        target->byName[raw->name] = raw;  // a later definition of a name replaces an earlier one
        target->own.push_back(raw);
    }
}

namespace {

const DclFile& BaseFile() {
    static const std::unique_ptr<DclFile> base = [] {
        DclError error;
        return DclFile::Parse(kBaseDefinitions, "base definitions", &error);
    }();
    return *base;
}

}  // namespace

std::wstring TileDefinition::Attribute(const std::wstring& attribute,
                                       const std::wstring& fallback) const {
    const auto it = attributes.find(attribute);
    return it == attributes.end() ? fallback : it->second;
}

std::wstring DclError::Text() const {
    return file + L":" + std::to_wstring(line) + L": " + message;
}

std::unique_ptr<DclFile> DclFile::FromText(std::wstring text, const fs::path& origin,
                                           DclError* error) {
    auto file = std::make_unique<DclFile>();
    file->origin_ = origin;
    const Source& own = file->sources_.emplace_back(Source{std::move(text), origin});
    DclError local;
    DclParser check(own.text, os::WidePath(origin), error != nullptr ? error : &local,
                    file->sources_, nullptr);
    if (!check.ParseInto(nullptr, origin, 0)) return nullptr;
    return file;
}

std::unique_ptr<DclFile> DclFile::Parse(const std::wstring& text, const fs::path& origin,
                                        DclError* error) {
    return FromText(text, origin, error);
}

std::unique_ptr<DclFile> DclFile::Load(const fs::path& path, DclError* error) {
    std::string bytes;
    if (os::ReadFileContents(path, bytes)) {
        if (error != nullptr) *error = {os::WidePath(path), 0, L"cannot read the file"};
        return nullptr;
    }
    return FromText(DecodeFileText(bytes), path, error);
}

const DclFile::Definitions& DclFile::Defined() const {
    // Texts still kept are the ones no question has made into definitions yet; a file made
    // empty, not from a text, has none.
    if (sources_.empty()) return definitions_;
    DclError unused;  // the check at loading read these texts without an error
    std::size_t nextSource = 1;
    const Source& own = sources_.front();
    Definitions built;
    DclParser build(own.text, os::WidePath(own.path), &unused, sources_, &nextSource);
    build.ParseInto(&built, own.path, 0);
    definitions_ = std::move(built);
    sources_.clear();
    return definitions_;
}

const DclFile::Raw* DclFile::Find(const std::wstring& name) const {
    const Definitions& own = Defined();
    if (auto it = own.byName.find(name); it != own.byName.end()) return it->second.get();
    const DclFile& base = BaseFile();
    if (this != &base) {
        const Definitions& builtIn = base.Defined();
        if (auto it = builtIn.byName.find(name); it != builtIn.byName.end())
            return it->second.get();
    }
    return nullptr;
}

std::optional<TileDefinition> DclFile::Expand(const Raw& raw, std::int32_t depth,
                                              DclError* error) const {
    const auto fail = [&](const std::wstring& message) -> std::optional<TileDefinition> {
        if (error != nullptr && error->message.empty()) *error = {*raw.file, raw.line, message};
        return std::nullopt;
    };
    if (depth > kMaxDepth) return fail(L"definitions derive from each other in a loop");
    if (raw.reference && IsBaseType(raw.name)) {
        TileDefinition tile;  // a bare tile type, such as "spacer;"
        tile.type = raw.name;
        return tile;
    }
    if (raw.reference) {
        const Raw* target = Find(raw.name);
        if (target == nullptr) return fail(L"unknown tile " + raw.name);
        return Expand(*target, depth + 1, error);
    }
    TileDefinition tile;
    if (IsBaseType(raw.base)) {
        tile.type = raw.base;
    } else {
        const Raw* base = Find(raw.base);
        if (base == nullptr) return fail(L"unknown tile type " + raw.base);
        auto inherited = Expand(*base, depth + 1, error);
        if (!inherited) return std::nullopt;
        tile = std::move(*inherited);
    }
    tile.name = raw.name;
    for (const auto& [attribute, value] : raw.attributes) tile.attributes[attribute] = value;
    for (const auto& child : raw.children) {
        auto expanded = Expand(*child, depth + 1, error);
        if (!expanded) return std::nullopt;
        tile.children.push_back(std::move(*expanded));
    }
    return tile;
}

std::optional<TileDefinition> DclFile::Dialog(const std::wstring& name, DclError* error) const {
    const Raw* raw = Find(name);
    if (raw == nullptr) {
        if (error != nullptr) *error = {os::WidePath(origin_), 0, L"no dialog named " + name};
        return std::nullopt;
    }
    auto tile = Expand(*raw, 0, error);
    if (tile && tile->type != L"dialog") {
        if (error != nullptr) *error = {*raw->file, raw->line, name + L" is not a dialog"};
        return std::nullopt;
    }
    return tile;
}

std::vector<std::wstring> DclFile::Names() const {
    std::vector<std::wstring> names;
    for (const auto& raw : Defined().own)
        if (std::find(names.begin(), names.end(), raw->name) == names.end())
            names.push_back(raw->name);
    return names;
}

}  // namespace zun::ui
