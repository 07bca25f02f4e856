// The parser of dialog definition files: nesting, prototypes, derivation, includes, errors.
#include "platform/ui/dcl_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/os/paths.h"

namespace zun::ui {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<DclFile> ParseText(const std::wstring& text, DclError* error = nullptr) {
    return DclFile::Parse(text, os::PrivateTempFolder() / "test.dcl", error);
}

TEST(DclFile, ExpandsNestingPrototypesAndDerivation) {
    const auto file = ParseText(
        LR"(
        /* a comment
           over lines */
        wide_box : edit_box { edit_width = 20; edit_limit = 40; }   // derived from a base type
        narrow_box : wide_box { edit_width = 5; }                   // and derived again
        cinfo : dialog {
            label = "Contour \"elevation\"";
            : boxed_column {
                label = "Values";
                : narrow_box { key = "b_elev"; label = "Base"; }
                : edit_box { key = "c_int"; value = 5; }
            }
            spacer;
            ok_cancel;
        }
    )");
    ASSERT_TRUE(file);
    const auto dialog = file->Dialog(L"cinfo");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->type, L"dialog");
    EXPECT_EQ(dialog->Attribute(L"label"), L"Contour \"elevation\"");
    ASSERT_EQ(dialog->children.size(), 3u);
    EXPECT_EQ(dialog->children[1].type, L"spacer");
    const TileDefinition& column = dialog->children[0];
    EXPECT_EQ(column.type, L"boxed_column");
    ASSERT_EQ(column.children.size(), 2u);
    const TileDefinition& base = column.children[0];
    EXPECT_EQ(base.type, L"edit_box");
    EXPECT_EQ(base.Attribute(L"edit_width"), L"5");   // overridden
    EXPECT_EQ(base.Attribute(L"edit_limit"), L"40");  // inherited
    EXPECT_EQ(base.Attribute(L"key"), L"b_elev");
    EXPECT_EQ(column.children[1].Attribute(L"value"), L"5");
    // The built-in button row gives the accept and cancel buttons.
    const TileDefinition& buttons = dialog->children[2];
    EXPECT_EQ(buttons.type, L"row");
    ASSERT_EQ(buttons.children.size(), 2u);
    EXPECT_EQ(buttons.children[0].Attribute(L"key"), L"accept");
    EXPECT_EQ(buttons.children[0].Attribute(L"is_default"), L"true");
    EXPECT_EQ(buttons.children[1].Attribute(L"key"), L"cancel");
    EXPECT_EQ(file->Names(), (std::vector<std::wstring>{L"wide_box", L"narrow_box", L"cinfo"}));
    EXPECT_FALSE(file->Dialog(L"wide_box"));  // not a dialog
    EXPECT_FALSE(file->Dialog(L"none"));
}

TEST(DclFile, IncludesFilesBesideIt) {
    const fs::path folder = os::PrivateTempFolder() / "include";
    fs::create_directories(folder);
    std::ofstream(folder / "Common.DCL") << "big_button : button { width = 30; }\n";
    std::ofstream(folder / "main.dcl") << "@include \"common.dcl\"\n"
                                          "d : dialog { : big_button { key = \"b\"; } }\n";
    DclError error;
    const auto file = DclFile::Load(folder / "main.dcl", &error);
    ASSERT_TRUE(file) << std::string(error.Text().begin(), error.Text().end());
    // The definitions come from the texts read at loading, whatever became of the files since.
    fs::remove(folder / "Common.DCL");
    const auto dialog = file->Dialog(L"d");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->children[0].Attribute(L"width"), L"30");
}

TEST(DclFile, EveryCutOfAFileParsesOrNamesALine) {
    const std::wstring text =
        LR"(@include "none.dcl"
        a : edit_box { label = "A \"b\""; } // x
        d : dialog { : row { a; : button { key = "k"; width = 12.5; } } ok_cancel; }
    )";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        DclError error;
        const auto file = ParseText(text.substr(cut), &error);
        if (!file) {
            EXPECT_GE(error.line, 1) << cut;
            EXPECT_FALSE(error.message.empty()) << cut;
        } else {
            file->Dialog(L"d", &error);
        }
    }
}

TEST(DclFile, ReadsAnOlderFileInCodePage1252) {
    const fs::path path = os::PrivateTempFolder() / "old.dcl";
    std::ofstream(path) << "d : dialog { label = \"Param\xE8tres\"; }\n";
    const auto file = DclFile::Load(path, nullptr);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Dialog(L"d")->Attribute(L"label"), L"Param\u00e8tres");
}

TEST(DclFile, QuotedTextsAreTakenWithTheirEscapesResolved) {
    // Texts without an escape are read as they stand; the others character by character.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {LR"("Plain text")", L"Plain text"},   {LR"("")", L""},
        {LR"("say \"hi\"")", L"say \"hi\""},   {LR"("tab\tline\n")", L"tab\tline\n"},
        {LR"("back\\slash")", L"back\\slash"}, {L"\"joined\\\nline\"", L"joined\nline"},
    };
    for (const auto& [quoted, expected] : cases) {
        const std::wstring text = std::wstring(L"d : dialog { label = ") + quoted + L"; }\n";
        const auto file = ParseText(text);
        ASSERT_TRUE(file) << text;
        EXPECT_EQ(file->Dialog(L"d")->Attribute(L"label"), expected) << text;
    }
}

TEST(DclFile, ErrorsNameTheirLine) {
    struct Case {
        const wchar_t* text;
        std::int32_t line;
        const wchar_t* words;  // part of the message
    };
    const Case cases[] = {
        {L"d : dialog {\n  label = \"x\";\n", 3, L"not closed"},
        {L"d : dialog {\n  label = \"x\n\";\n}", 2, L"end of its line"},
        {L"d : dialog {\n  label = \"a\\\"b\n\";\n}", 2, L"end of its line"},
        {L"d : dialog {\n  label = \"a\\\"", 2, L"not closed"},
        {L"d : dialog {\n  label \"x\";\n}", 2, L"expected"},
        {L"d : dialog {\n  label = \"a\\\nb\";\n  x \"y\";\n}", 4, L"expected"},
        {L"\n\nd : dialog { label = x }", 3, L"';'"},
        {L"@include \"missing.dcl\"", 1, L"cannot find"},
        {L"d : dialog { # }", 1, L"unexpected character"},
    };
    for (const Case& c : cases) {
        DclError error;
        EXPECT_FALSE(ParseText(c.text, &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_NE(error.message.find(c.words), std::wstring::npos) << error.message;
    }
    // Unknown types and loops are found when the dialog is expanded.
    const auto file = ParseText(
        L"a : b { }\nb : a { }\nd : dialog { a; }\ne : dialog {\n : "
        L"no_such_tile { }\n}");
    ASSERT_TRUE(file);
    DclError loop;
    EXPECT_FALSE(file->Dialog(L"d", &loop));
    EXPECT_NE(loop.message.find(L"loop"), std::wstring::npos);
    DclError unknown;
    EXPECT_FALSE(file->Dialog(L"e", &unknown));
    EXPECT_EQ(unknown.line, 5);
    EXPECT_NE(unknown.message.find(L"no_such_tile"), std::wstring::npos);
}

}  // namespace
}  // namespace zun::ui
