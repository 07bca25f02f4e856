// How the editor reads answers: scripts line by line, typed text, numbers, points and keywords.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/cad/input_parse.h"
#include "platform/cad/input_queue.h"

namespace zun::cad {
namespace {

TEST(ScriptSource, ReadsOneAnswerALineWithCommentsArgumentsAndCancel) {
    ScriptSource script("job.scr",
                        "; a comment line is skipped\r\n"
                        "LINE\r\n"
                        "\r\n"
                        "  $1  ; the rest after a blank and ; is a comment\n"
                        "cost $$5 for $2\n"
                        "^C\n"
                        "$3\n",
                        {"plan été.dxf", "two words"});
    const auto next = [&] { return script.Next(""); };
    Answer a = next();
    EXPECT_EQ(a.kind, Answer::Kind::kText);
    EXPECT_EQ(a.text, "LINE");
    EXPECT_EQ(a.origin.line, 2);
    EXPECT_EQ(next().kind, Answer::Kind::kEnter);
    a = next();
    EXPECT_EQ(a.text, "plan été.dxf");
    EXPECT_EQ(a.origin.file, "job.scr");
    EXPECT_EQ(a.origin.line, 4);
    EXPECT_EQ(next().text, "cost $5 for two words");
    EXPECT_EQ(next().kind, Answer::Kind::kCancel);
    a = next();
    EXPECT_EQ(a.kind, Answer::Kind::kError);
    EXPECT_EQ(a.text, "the script has no argument $3");
    a = next();
    EXPECT_EQ(a.kind, Answer::Kind::kEnd);
    EXPECT_EQ(a.origin.line, 8);
}

// File arguments are named from the working folder; "?TEXT" answers only a question that is asked,
// and is passed over where the command prompt comes first. A lone "?" is an answer.
TEST(ScriptSource, FileArgumentsAndAnswersGivenOnlyIfAsked) {
    const std::string here = std::filesystem::current_path().string();
    ScriptSource script("job.scr",
                        "$@1\n$@2\n$@3\n?Yes\n?\n?No ; not asked\n; a comment\n?No\nNEXT\n",
                        {"out.tif", "../in/scan.tif", "/abs/x.tif"});
    EXPECT_EQ(script.Next("").text, here + "/out.tif");
    EXPECT_EQ(script.Next("").text,
              (std::filesystem::path(here).parent_path() / "in/scan.tif").string());
    EXPECT_EQ(script.Next("").text, "/abs/x.tif");
    EXPECT_EQ(script.Next("").text, "Yes");
    EXPECT_EQ(script.Next("").text, "?");
    script.PassOverAnswersIfAsked();
    const Answer next = script.Next("");
    EXPECT_EQ(next.text, "NEXT");
    EXPECT_EQ(next.origin.line, 9);
    script.PassOverAnswersIfAsked();
    EXPECT_EQ(script.Next("").kind, Answer::Kind::kEnd);
}

TEST(ScriptSource, AFolderIsNoScript) {
    std::string error;
    EXPECT_EQ(ScriptSource::FromFile(std::filesystem::temp_directory_path().string(), {}, error),
              nullptr);
    EXPECT_NE(error.find("it is a folder"), std::string::npos) << error;
}

TEST(InputQueue, TypedTextComesFirstAndEndsAtBlanksOnlyWhereTheQuestionSaysSo) {
    ScriptSource script("s", "from the script\n", {});
    InputQueue queue;
    queue.SetBase(&script);
    queue.Type("1.5,2 next one\n");
    EXPECT_EQ(queue.Next("", true).text, "1.5,2");
    EXPECT_EQ(queue.Next("", false).text, "next one");
    EXPECT_EQ(queue.Next("", true).text, "from the script");
    EXPECT_EQ(queue.Next("", true).kind, Answer::Kind::kEnd);
}

TEST(InputQueue, AnAnswerListAboveTheBaseCancelsWhenItRunsOut) {
    ScriptSource script("s", "base\n", {});
    InputQueue queue;
    queue.SetBase(&script);
    ListSource list({Answer{Answer::Kind::kText, "arg", {}}});
    queue.Push(&list);
    EXPECT_EQ(queue.Next("").text, "arg");
    EXPECT_EQ(queue.Next("").kind, Answer::Kind::kCancel);
    queue.Pop();
    EXPECT_EQ(queue.Next("").text, "base");
}

TEST(ParsePoint, ReadsEveryWayOfWritingAPoint) {
    const AcGePoint3d last(10, 20, 1);
    struct Case {
        const char* text;
        double x, y, z;
        bool world;
    };
    const Case cases[] = {
        {"1,2", 1, 2, 0, false},  {"1.5,-2,3", 1.5, -2, 3, false}, {" 1e1 , 2 ", 10, 2, 0, false},
        {"*4,5", 4, 5, 0, true},  {"@1,2", 11, 22, 1, false},      {"@", 10, 20, 1, false},
        {"2<90", 0, 2, 0, false}, {"@2<180", 8, 20, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = ParsePoint(c.text, last);
        ASSERT_TRUE(parsed);
        EXPECT_NEAR(parsed->point.x, c.x, 1e-12);
        EXPECT_NEAR(parsed->point.y, c.y, 1e-12);
        EXPECT_NEAR(parsed->point.z, c.z, 1e-12);
        EXPECT_EQ(parsed->world, c.world);
    }
    for (const char* bad : {"", "1", "1,2,3,4", "a,b", "1,,2", "1,2x", "<3", "nan,1"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParsePoint(bad, last));
    }
}

TEST(ParseNumber, AcceptsOnlyAWholeFiniteNumber) {
    EXPECT_EQ(ParseNumber(" 2.5 "), 2.5);
    EXPECT_EQ(ParseNumber("-1e3"), -1000);
    EXPECT_FALSE(ParseNumber("2.5mm"));
    EXPECT_FALSE(ParseNumber("inf"));
    EXPECT_FALSE(ParseNumber("1e999"));
    EXPECT_FALSE(ParseNumber(""));
}

TEST(Keywords, MatchByAbbreviationAndAnswerTheFullWord) {
    const auto keywords = ParseKeywordList(L"Window Crossing eXit LAyer none");
    const struct {
        const wchar_t* typed;
        const wchar_t* chosen;  // null: no keyword
    } cases[] = {
        {L"w", L"Window"}, {L"WIN", L"Window"}, {L"window", L"Window"}, {L"x", L"eXit"},
        {L"ex", L"eXit"},  {L"e", nullptr},     {L"exits", nullptr},    {L"la", L"LAyer"},
        {L"l", nullptr},   {L"none", L"none"},  {L"no", nullptr},       {L"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed);
        const Keyword* match = MatchKeyword(keywords, c.typed);
        if (!c.chosen) {
            EXPECT_EQ(match, nullptr);
        } else {
            ASSERT_NE(match, nullptr);
            EXPECT_EQ(match->local, c.chosen);
        }
    }
}

TEST(Keywords, GlobalWordsAnswerAnUnderscoredAnswer) {
    const auto keywords = ParseKeywordList(L"Oui Non _ Yes No");
    ASSERT_EQ(keywords.size(), 2u);
    EXPECT_EQ(keywords[1].global, L"No");
    const Keyword* match = MatchKeyword(keywords, L"_yes");
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->local, L"Oui");
    EXPECT_EQ(MatchKeyword(keywords, L"yes"), nullptr);
}

}  // namespace
}  // namespace zun::cad
