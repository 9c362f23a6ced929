// The JSON forms of the player's data and the balance tables.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "game/data/data_json.h"
#include "game/data/formation_text.h"

namespace pk::game {
namespace {

// The tests here pin down the text forms of units, stage progress, title data and formations by
// calling the readers and writers directly, with no engine or backend. A reader fills its output
// and returns true, or returns false with a reason in error. Most refusal tests therefore start
// from an output that already holds something and check that it is unchanged afterwards. Unit
// records have a middle way: a well-formed record with impossible values is dropped with a log
// warning while its neighbours are kept. The balance table test reads the game's real content
// file, so an edit to that file can fail it too.
TEST(PlayerDataJson, NewPlayerTextIsExact) {
    HeroDictionaryMap heroes;
    for (const char* key : {"1", "3", "4", "6"})
        heroes[key] = {0, 1, 0};
    EXPECT_EQ(PlayerDataToJson(heroes), R"({"1":[0,1,0],"3":[0,1,0],"4":[0,1,0],"6":[0,1,0]})");
}

TEST(PlayerDataJson, RoundTripKeepsMemberOrder) {
    // The orders are chosen so that a sorting map fails: "12", "1", "7" is neither numeric order
    // nor string order, and "1" to "12" is numeric but not string order. The empty list covers a
    // player with no units.
    const std::vector<std::vector<std::string>> orders = {
        {"12", "1", "7"},
        {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
        {"9", "10", "2"},
        {}};
    for (const auto& order : orders) {
        HeroDictionaryMap heroes;
        int n = 0;
        // The values stay inside the accepted ranges, or the reader would drop the record and the
        // size check would fail. The comma raises n only after the record is stored, so the eighth
        // key (n = 7) gets {1, 8, 21}.
        for (const auto& key : order)
            heroes[key] = {n % 6, 1 + n % 10, n * 3}, ++n;
        std::string text = PlayerDataToJson(heroes);
        HeroDictionaryMap back;
        std::string error;
        ASSERT_TRUE(PlayerDataFromJson(text, back, error)) << error;
        // This has to stop the test on a mismatch, because the loop below indexes order with a
        // counter driven by back.
        ASSERT_EQ(back.size(), order.size());
        size_t i = 0;
        for (const auto& [key, record] : back) {
            EXPECT_EQ(key, order[i]) << text;
            EXPECT_EQ(record, heroes[order[i]]);
            ++i;
        }
        EXPECT_EQ(PlayerDataToJson(back), text);
    }
}

TEST(PlayerDataJson, ReadsInTheTextsOrder) {
    HeroDictionaryMap heroes;
    std::string error;
    ASSERT_TRUE(PlayerDataFromJson(R"({"6":[1,2,3], "1":[0,1,0]})", heroes, error));
    // "6" comes first because the text names it first, although "1" sorts before it.
    EXPECT_EQ(heroes.begin()->first, "6");
    EXPECT_EQ(heroes["6"], (HeroRecord{1, 2, 3}));
}

TEST(PlayerDataJson, BadTextIsRefusedAndChangesNothing) {
    // Each text is wrong in form: no JSON, a wrong top level, a record without exactly three
    // integers, or a key that is not a plain positive number ("x", "01", "0"). 99999999999 does
    // not fit a 32-bit integer. One such fault refuses the whole text, unlike a well-formed record
    // with values out of range.
    const char* bad[] = {
        "",
        "not json",
        "[]",
        R"({"1":[0,1]})",
        R"({"1":[0,1,0,0]})",
        R"({"1":[0,"1",0]})",
        R"({"x":[0,1,0]})",
        R"({"01":[0,1,0]})",
        R"({"0":[0,1,0]})",
        R"({"1":[0,1.5,0]})",
        R"({"1":[0,1,99999999999]})",
        R"({"1":{"a":1}})",
    };
    for (const char* text : bad) {
        HeroDictionaryMap heroes;
        // A unit already in the map shows whether a refused text clears or partly overwrites the
        // caller's data.
        heroes["3"] = {2, 5, 1};
        std::string error;
        EXPECT_FALSE(PlayerDataFromJson(text, heroes, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        ASSERT_EQ(heroes.size(), 1u) << text;
        EXPECT_EQ(heroes["3"], (HeroRecord{2, 5, 1})) << text;
    }
}

TEST(PlayerDataJson, RecordsNoPlayCanReachAreLeftOutWithALineAndTheRestKept) {
    // Most refused records step just past one bound, such as tier 6 or level 11, and the last two
    // rows sit on the lower and upper limits. 2147483647 still fits an int, so the tier range is
    // what drops it. {-3, 0, -5} breaks all three bounds and must still give a single warning.
    struct Case {
        HeroRecord record;
        bool kept;
    } cases[] = {
        {{2147483647, 1, 0}, false}, {{-3, 0, -5}, false},     {{6, 1, 0}, false},
        {{-1, 1, 0}, false},         {{0, 0, 0}, false},       {{0, 11, 0}, false},
        {{0, 1, -1}, false},         {{0, 1, 1000001}, false}, {{0, 1, 0}, true},
        {{5, 10, 1000000}, true},
    };
    for (const Case& c : cases) {
        // Doubled braces print as single ones, so {6, 1, 0} gives
        // {"1":[0,1,0],"7":[6,1,0],"9":[1,2,3]}. The good records on both sides of "7" show that
        // reading goes on after a dropped one.
        std::string text = fmt::format(R"({{"1":[0,1,0],"7":[{},{},{}],"9":[1,2,3]}})", c.record[0],
                                       c.record[1], c.record[2]);
        SCOPED_TRACE(text);
        std::vector<std::string> warnings;
        auto previous = log::SetCapture([&](log::Level level, std::string_view line) {
            if (level == log::Level::Warning) warnings.emplace_back(line);
        });
        HeroDictionaryMap heroes;
        std::string error;
        bool read = PlayerDataFromJson(text, heroes, error);
        // The earlier capture goes back before the first ASSERT, which may leave the test: the
        // lambda refers to warnings, which dies with this pass of the loop.
        log::SetCapture(previous);
        ASSERT_TRUE(read) << error;
        EXPECT_EQ(heroes["1"], (HeroRecord{0, 1, 0}));
        EXPECT_EQ(heroes["9"], (HeroRecord{1, 2, 3}));
        // count comes before any heroes["7"], since operator[] would add the missing key.
        EXPECT_EQ(heroes.count("7"), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_EQ(heroes["7"], c.record);
            EXPECT_TRUE(warnings.empty());
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find("PlayerData \"7\""), std::string::npos) << warnings[0];
            EXPECT_NE(warnings[0].find("outside tier 0-5, level 1-10, copies 0-1000000"),
                      std::string::npos)
                << warnings[0];
        }
    }
}

TEST(GameJson, DeeplyNestedTextIsRefusedBeforeItIsParsed) {
    // About 200 KB nested 100,000 levels: parsing it would overflow the stack.
    std::string deepArray = std::string(100000, '[') + std::string(100000, ']');
    std::string deepObject;
    for (int i = 0; i < 100000; ++i)
        deepObject += R"({"a":)";
    deepObject += "0" + std::string(100000, '}');
    for (const std::string& deep : {deepArray, deepObject}) {
        // The backend's form of the title data holds each table as JSON text.
        const std::string asMember =
            R"({"unit stat":)" + deep + R"(,"stage info":[],"unit name":[]})";
        // dump writes the nested table as a JSON string, so the outer document is only two levels
        // deep and the limit has to be applied to the text inside the string as well.
        const std::string inMember = nlohmann::json{
            {"unit stat", deep},
            {"stage info", nlohmann::json::array()},
            {"unit name",
             nlohmann::json::array()}}.dump();
        HeroDictionaryMap heroes{{"3", {2, 5, 1}}};
        KeyValuePair progress{"1", "2"};
        TitleData title;
        std::map<std::string, UnitStatRow> stats;
        std::string error;
        // Every way in is tried with the same deep text, including a table nested as a member and
        // a table held as text.
        struct Reader {
            const char* what;
            std::function<bool()> read;
        } readers[] = {
            {"PlayerData", [&] { return PlayerDataFromJson(deep, heroes, error); }},
            {"StageProgress", [&] { return StageProgressFromJson(deep, progress, error); }},
            {"title data", [&] { return TitleDataFromJson(deep, title, error); }},
            {"a title data table", [&] { return TitleDataFromJson(asMember, title, error); }},
            {"a title data table as text",
             [&] { return TitleDataFromJson(inMember, title, error); }},
            {"unit stat", [&] { return UnitStatFromJson(deep, stats, error); }},
        };
        for (const Reader& r : readers) {
            // A message left by the previous reader would otherwise satisfy the check below.
            error.clear();
            EXPECT_FALSE(r.read()) << r.what;
            EXPECT_NE(error.find("nested deeper than 64 levels"), std::string::npos)
                << r.what << ": " << error;
        }
        EXPECT_EQ(heroes.size(), 1u);
        EXPECT_EQ(progress, (KeyValuePair{"1", "2"}));
    }
    // 64 levels are still read (and refused here only for what they hold).
    std::vector<std::string> names;
    std::string error;
    EXPECT_FALSE(UnitNameFromJson(std::string(64, '[') + std::string(64, ']'), names, error));
    EXPECT_EQ(error, "unit name holds something that is not a string");
}

TEST(StageProgressJson, WritesAndReadsKeyAndValue) {
    EXPECT_EQ(StageProgressToJson({"0", "0"}), R"({"Key":"0","Value":"0"})");
    KeyValuePair progress;
    std::string error;
    ASSERT_TRUE(StageProgressFromJson(StageProgressToJson({"3", "125.7"}), progress, error));
    EXPECT_EQ(progress, (KeyValuePair{"3", "125.7"}));
    EXPECT_EQ(std::stoi(progress.Key), 3);
    // Exact comparison works because "125.7" and the literal round to the same float.
    EXPECT_EQ(std::stof(progress.Value), 125.7f);
    // In turn: both members missing, a number where a string is needed, one member missing, a
    // wrong top level, and no JSON at all.
    for (const char* text : {"{}", R"({"Key":3,"Value":"0"})", R"({"Key":"3"})", "[1]", "x"}) {
        KeyValuePair kept{"1", "2"};
        EXPECT_FALSE(StageProgressFromJson(text, kept, error)) << text;
        EXPECT_EQ(kept, (KeyValuePair{"1", "2"}));
    }
}

TEST(TitleDataJson, TablesInEitherFormAndBadTables) {
    // A unit's stats are ten numbers under its number as a string. Stage info nests three deep:
    // stages, then enemies, then a pair of unit number and tier, so [[[1,0],[1,1]]] is one stage
    // with unit 1 at tiers 0 and 1.
    const std::string tables =
        R"("unit stat": {"1":[1,2,3,4,5,6,7,8,9,10]}, "stage info": [[[1,0],[1,1]]], "unit name": ["검사"])";
    TitleData data;
    std::string error;
    ASSERT_TRUE(TitleDataFromJson("{" + tables + "}", data, error)) << error;
    EXPECT_EQ(data.unitStat["1"][9], 10);
    ASSERT_EQ(data.stageInfo.size(), 1u);
    EXPECT_EQ(data.stageInfo[0][1], (StageEnemyRow{1, 1}));
    EXPECT_EQ(data.unitName[0], "검사");
    // The backend's form: each table as JSON text.
    TitleData text;
    ASSERT_TRUE(TitleDataFromJson(
        R"({"unit stat":"{\"2\":[1,2,3,4,5,6,7,8,9,10.5]}","stage info":"[[[2,3]]]","unit name":"[\"a\",\"b\"]"})",
        text, error))
        << error;
    // The tenth stat keeps its fraction, so stats are not read as integers.
    EXPECT_EQ(text.unitStat["2"][9], 10.5f);
    EXPECT_EQ(text.stageInfo[0][0], (StageEnemyRow{2, 3}));
    EXPECT_EQ(text.unitName.size(), 2u);

    // Each text spoils one table: three stats instead of ten, an enemy row of three numbers, an
    // enemy row where a list of rows belongs, a number as a name, no name table, and a table whose
    // own text does not parse.
    const char* bad[] = {
        R"({"unit stat":{"1":[1,2,3]},"stage info":[],"unit name":[]})",
        R"({"unit stat":{},"stage info":[[[1,0,0]]],"unit name":[]})",
        R"({"unit stat":{},"stage info":[[1,0]],"unit name":[]})",
        R"({"unit stat":{},"stage info":[],"unit name":[1]})",
        R"({"unit stat":{},"stage info":[]})",
        R"({"unit stat":"{broken","stage info":[],"unit name":[]})",
    };
    for (const char* t : bad) {
        TitleData kept = data;
        EXPECT_FALSE(TitleDataFromJson(t, kept, error)) << t;
        EXPECT_EQ(kept.unitName, data.unitName) << t;
    }
}

TEST(TitleDataFile, TheGamesBalanceTables) {
    TitleData data;
    std::string error;
    ASSERT_TRUE(ReadTitleDataFile(PK_CONTENT_DIR "/title-data.json", data, error)) << error;
    ASSERT_EQ(data.unitStat.size(), 12u);
    ASSERT_EQ(data.unitName.size(), 12u);
    ASSERT_EQ(data.stageInfo.size(), 10u);
    // Units are numbered from 1: the stats are looked up by that number as text, while the names
    // are a list, so unit n has its name at n - 1.
    for (int n = 1; n <= 12; ++n) {
        const UnitStatRow& row = data.unitStat.at(std::to_string(n));
        // Every grown stat stays positive one growth step below its base (a fresh enemy).
        for (int base : {2, 4, 6, 8})
            EXPECT_GT(row[base] - row[base + 1], 0) << "unit " << n << " element " << base;
        EXPECT_FALSE(data.unitName[n - 1].empty());
    }
    int previousTop = 0;
    for (size_t s = 0; s < data.stageInfo.size(); ++s) {
        const StageEnemyTable& table = data.stageInfo[s];
        EXPECT_GE(table.size(), 2u) << "stage " << s;
        int top = 0;
        for (const StageEnemyRow& row : table) {
            // An enemy row starts with a unit number, which must have stats.
            EXPECT_TRUE(data.unitStat.count(std::to_string(row[0]))) << "stage " << s;
            EXPECT_GE(row[1], 0);
            EXPECT_LE(row[1], 5);
            top = std::max(top, row[1]);
        }
        // The highest tier of a stage may repeat but not fall: 1, 1, 2 passes and 2, 1 does not.
        EXPECT_GE(top, previousTop) << "tiers rise with the stage: " << s;
        previousTop = top;
    }
    EXPECT_EQ(data.stageInfo[0][0][1], 0);
}

TEST(ReadTitleDataFile, MissingFileSaysSo) {
    TitleData data;
    std::string error;
    EXPECT_FALSE(ReadTitleDataFile("/nonexistent/title-data.json", data, error));
    EXPECT_NE(error.find("/nonexistent/title-data.json"), std::string::npos);
}

TEST(FormationText, Entries) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<FormationRow> rows;
    };
    // An entry is unit:tier:level, with units 1-12 here, tiers 0-5 and levels 1-10. Eight entries
    // are the most accepted, so the same entry nine times is refused. Repeated units are allowed,
    // and so is one trailing comma, but an empty text is not.
    const Case cases[] = {
        {"1:0:1,3:0:1,4:0:1,6:0:1", true, {{1, 0, 1}, {3, 0, 1}, {4, 0, 1}, {6, 0, 1}}},
        {"12:5:10", true, {{12, 5, 10}}},
        {"1:2:10,1:2:10,1:2:10,1:2:10,1:2:10,1:2:10,1:2:10,1:2:10", true,
         std::vector<FormationRow>(8, {1, 2, 10})},
        {"1:2:10,1:2:10,1:2:10,1:2:10,1:2:10,1:2:10,1:2:10,1:2:10,1:2:10", false, {}},
        {"", false, {}},
        {"13:0:1", false, {}},
        {"0:0:1", false, {}},
        {"1:6:1", false, {}},
        {"1:0:0", false, {}},
        {"1:0:11", false, {}},
        {"1:0", false, {}},
        {"1:0:1:1", false, {}},
        {"a:0:1", false, {}},
        {"1:0:1,", true, {{1, 0, 1}}},
        {"1:-1:1", false, {}},
    };
    for (const Case& c : cases) {
        // No accepted entry can give {9, 9, 9}, as tier 9 is out of range. The row therefore shows
        // both that success replaces the old rows instead of adding to them and that a refusal
        // leaves them alone.
        std::vector<FormationRow> rows{{9, 9, 9}};
        std::string error;
        EXPECT_EQ(ParseFormation(c.text, 12, rows, error), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(rows, c.rows) << c.text;
        else {
            EXPECT_EQ(rows, (std::vector<FormationRow>{{9, 9, 9}})) << c.text;
            EXPECT_FALSE(error.empty());
        }
    }
}

}  // namespace
}  // namespace pk::game
