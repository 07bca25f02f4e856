// Dialog definition files: the parser of the dialog definition language and the tile definitions
// it builds.
//
// A file holds definitions `name : type { attribute = value; child... }`. A child is either a
// definition of its own (`: type { ... }`, `key : type { ... }`) or the name of a prototype
// followed by ";" (`ok_cancel;`). A definition whose type is another definition's name inherits
// that definition's attributes and children and may override attributes. Values are quoted
// strings, numbers, and words such as true, false, left, centered. `@include "file"` brings in the
// definitions of another file, found beside the including file. Comments are `//` to the end of
// the line and `/* ... */`. The base definitions (the tile types, the standard button rows such
// as ok_cancel and the usual spacers and text styles) are built in and always available.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zun::ui {

// One tile as written: its type (after prototypes are resolved, a base tile type such as
// "button", "edit_box", "row" or "dialog"), its attributes and its children, in order.
struct TileDefinition {
    std::wstring type;
    std::wstring name;  // the definition's own name ("" for an anonymous child)
    std::map<std::wstring, std::wstring> attributes;
    std::vector<TileDefinition> children;

    // The value of an attribute, or `fallback` when it is not set.
    std::wstring Attribute(const std::wstring& attribute, const std::wstring& fallback = {}) const;
    bool Has(const std::wstring& attribute) const { return attributes.contains(attribute); }
};

struct DclError {
    std::wstring file;
    std::int32_t line = 0;
    std::wstring message;
    std::wstring Text() const;  // "file:line: message"
};

// The definitions of one file (with its includes and the base definitions), by name.
class DclFile {
public:
    // Parses the text of a file; `origin` names it in errors and is the folder for includes.
    static std::unique_ptr<DclFile> Parse(const std::wstring& text,
                                          const std::filesystem::path& origin, DclError* error);
    static std::unique_ptr<DclFile> Load(const std::filesystem::path& file, DclError* error);

    // A dialog (a definition of type "dialog") with every prototype expanded; nothing when the
    // file has no such dialog or its definition cannot be expanded (`error` says why).
    std::optional<TileDefinition> Dialog(const std::wstring& name, DclError* error = nullptr) const;
    // Every definition of this file (not the base ones), expanded, in file order.
    std::vector<std::wstring> Names() const;
    const std::filesystem::path& Origin() const { return origin_; }

    struct Raw;  // a definition as written, before expansion

private:
    // The definitions of a file and of the files it includes.
    struct Definitions {
        std::vector<std::shared_ptr<Raw>> own;  // the file's own, in file order
        std::map<std::wstring, std::shared_ptr<Raw>> byName;
    };
    // A text that loading has read and checked, kept until the definitions are made from it.
    struct Source {
        std::wstring text;
        std::filesystem::path path;
    };

    static std::unique_ptr<DclFile> FromText(std::wstring text, const std::filesystem::path& origin,
                                             DclError* error);
    // The definitions, made from the kept texts when they are first asked for.
    const Definitions& Defined() const;
    const Raw* Find(const std::wstring& name) const;
    std::optional<TileDefinition> Expand(const Raw& raw, std::int32_t depth, DclError* error) const;

    std::filesystem::path origin_;
    // Loading checks the whole grammar of the file and of its includes, so that a broken file is
    // refused at once, but makes no definition: most dialogs of a file are never opened in a
    // session. The texts it read wait here, the file's own first, then each included one in the
    // order the check met it; the first question makes every definition and lets them go (so a
    // file is asked from one thread at a time, as the dialogs are run).
    mutable std::deque<Source> sources_;
    mutable Definitions definitions_;
    friend class DclParser;
};

}  // namespace zun::ui
