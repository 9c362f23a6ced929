/*
 * Converts the player's stored objects and the balance tables to JSON text and back. Input goes
 * through Parse, which checks nesting and syntax, then through a converter that checks an
 * element's type before reading it. Maps and lists are built in a local and moved to the output as
 * the last step, so an early return can leave at any point. Title data takes one more step: Member
 * fetches each table, unwrapping it when it is stored as text, and the converters for single
 * tables read it.
 */
#include "game/data/data_json.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "common/json_depth.h"
#include "engine/core/log.h"

namespace pk::game {
namespace {

using Json = nlohmann::ordered_json;

// The depth is measured on the raw text, so a text that is too deep is refused before a tree is
// built from it. The messages have no subject because Member puts one in front: title data "unit
// stat" is not valid JSON.
bool Parse(const std::string& text, Json& out, std::string& error) {
    if (JsonNestingDepth(text) > kMaxJsonDepth) {
        error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    out = Json::parse(text, nullptr, false);
    if (out.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    return true;
}

// A unit number as a map key: decimal, positive, no leading zeros.
bool IsUnitKey(const std::string& key) {
    // Nine digits at most keep the number below 1000000000, which fits an int. Refusing a leading
    // 0 leaves one spelling per unit: "12" passes, "012" and "0" do not.
    if (key.empty() || key.size() > 9 || key[0] == '0') return false;
    for (char c : key)
        if (c < '0' || c > '9') return false;
    return true;
}

bool IsInt32(const Json& v) {
    if (!v.is_number_integer()) return false;
    // The parser stores non-negative integers as unsigned. They are compared before any signed
    // conversion, as 18446744073709551615 would turn into -1 and pass the range check below.
    if (v.is_number_unsigned())
        return v.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max());
    int64_t i = v.get<int64_t>();
    return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
}

bool IsFloat(const Json& v) {
    if (!v.is_number()) return false;
    // Compared as a double, before the narrowing: 1e39 is a finite double but beyond the largest
    // float, about 3.4e38. Integers pass too, so a table may write 5 for 5.0.
    double d = v.get<double>();
    return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
}

// Tier and copies start at 0 but level at 1, so [0, 1, 0] passes and [0, 0, 0] does not. Within
// these bounds StatMultiplier stays between 0 and 59 (10 + 10 * 5 - 1).
bool IsPlayableRecord(const HeroRecord& r) {
    return r[0] >= 0 && r[0] <= kMaxTier && r[1] >= 1 && r[1] <= kMaxLevel && r[2] >= 0 &&
           r[2] <= kMaxCopies;
}

}  // namespace

std::string PlayerDataToJson(const HeroDictionaryMap& heroes) {
    // Starting from an object makes an empty map come out as {} and not as null. The ordered JSON
    // type keeps the order in which the units were first owned.
    Json j = Json::object();
    for (const auto& [key, record] : heroes)
        j[key] = Json::array({record[0], record[1], record[2]});
    return j.dump();
}

bool PlayerDataFromJson(const std::string& text, HeroDictionaryMap& heroes, std::string& error) {
    Json j;
    if (!Parse(text, j, error)) return false;
    if (!j.is_object()) {
        error = "PlayerData is not an object";
        return false;
    }
    HeroDictionaryMap read;
    for (const auto& [key, value] : j.items()) {
        if (!IsUnitKey(key)) {
            error = "PlayerData key \"" + key + "\" is not a unit number";
            return false;
        }
        if (!value.is_array() || value.size() != 3 || !IsInt32(value[0]) || !IsInt32(value[1]) ||
            !IsInt32(value[2])) {
            error = "PlayerData \"" + key + "\" is not three integers";
            return false;
        }
        HeroRecord record{value[0].get<int>(), value[1].get<int>(), value[2].get<int>()};
        // A wrong shape fails the whole read, while three integers out of range cost only that
        // unit: {"1":[0,1,0],"3":[6,1,0]} gives true and a map holding just unit 1.
        if (!IsPlayableRecord(record)) {
            // Stored data is outside input: a unit no play can reach would overflow its stats.
            log::Warning(fmt::format(
                "PlayerData \"{}\": [{}, {}, {}] is outside tier 0-5, level 1-10, copies "
                "0-1000000; that unit is left out",
                key, record[0], record[1], record[2]));
            continue;
        }
        read[key] = record;
    }
    heroes = std::move(read);
    return true;
}

std::string StageProgressToJson(const KeyValuePair& progress) {
    Json j = Json::object();
    j["Key"] = progress.Key;
    j["Value"] = progress.Value;
    return j.dump();
}

bool StageProgressFromJson(const std::string& text, KeyValuePair& progress, std::string& error) {
    Json j;
    if (!Parse(text, j, error)) return false;
    // The tests run left to right: the type and the presence of both members are settled before
    // j["Key"], which on a non-const object would insert a missing member.
    if (!j.is_object() || !j.contains("Key") || !j.contains("Value") || !j["Key"].is_string() ||
        !j["Value"].is_string()) {
        error = "StageProgress needs the string members Key and Value";
        return false;
    }
    progress = {j["Key"].get<std::string>(), j["Value"].get<std::string>()};
    return true;
}

namespace {

bool UnitStatFrom(const Json& j, std::map<std::string, UnitStatRow>& table, std::string& error) {
    if (!j.is_object()) {
        error = "unit stat is not an object";
        return false;
    }
    std::map<std::string, UnitStatRow> read;
    for (const auto& [key, value] : j.items()) {
        if (!IsUnitKey(key)) {
            error = "unit stat key \"" + key + "\" is not a unit number";
            return false;
        }
        if (!value.is_array() || value.size() != 10) {
            error = "unit stat \"" + key + "\" is not ten numbers";
            return false;
        }
        UnitStatRow row{};
        for (size_t i = 0; i < 10; ++i) {
            if (!IsFloat(value[i])) {
                error =
                    "unit stat \"" + key + "\" element " + std::to_string(i) + " is not a number";
                return false;
            }
            row[i] = value[i].get<float>();
        }
        read[key] = row;
    }
    table = std::move(read);
    return true;
}

// A stage's position is its index, so a bad stage fails the table; leaving it out would shift the
// later stages down by one. An empty stage [] is accepted and becomes a table without rows.
bool StageInfoFrom(const Json& j, std::vector<StageEnemyTable>& stages, std::string& error) {
    if (!j.is_array()) {
        error = "stage info is not an array";
        return false;
    }
    std::vector<StageEnemyTable> read;
    for (size_t s = 0; s < j.size(); ++s) {
        const Json& stage = j[s];
        std::string where = "stage info stage " + std::to_string(s);
        if (!stage.is_array()) {
            error = where + " is not an array of rows";
            return false;
        }
        StageEnemyTable table;
        for (const Json& row : stage) {
            if (!row.is_array() || row.size() != 2 || !IsInt32(row[0]) || !IsInt32(row[1])) {
                error = where + " has a row that is not [unit number, tier]";
                return false;
            }
            table.push_back({row[0].get<int>(), row[1].get<int>()});
        }
        read.push_back(std::move(table));
    }
    stages = std::move(read);
    return true;
}

// Names are found by position, unit n at n - 1, so no entry can be skipped; a null fails the table
// like any other non-string.
bool UnitNameFrom(const Json& j, std::vector<std::string>& names, std::string& error) {
    if (!j.is_array()) {
        error = "unit name is not an array";
        return false;
    }
    std::vector<std::string> read;
    for (const Json& name : j) {
        if (!name.is_string()) {
            error = "unit name holds something that is not a string";
            return false;
        }
        read.push_back(name.get<std::string>());
    }
    names = std::move(read);
    return true;
}

// A title data member: the table's JSON text as a string, or the table itself.
bool Member(const Json& file, const char* key, Json& out, std::string& error) {
    if (!file.contains(key)) {
        error = std::string("title data has no \"") + key + "\"";
        return false;
    }
    // None of the tables is itself a string, so a string can only be the text form, which gets its
    // own depth and syntax check.
    const Json& v = file[key];
    if (!v.is_string()) {
        out = v;
        return true;
    }
    if (!Parse(v.get<std::string>(), out, error)) {
        error = std::string("title data \"") + key + "\" is " + error;
        return false;
    }
    return true;
}

}  // namespace

bool UnitStatFromJson(const std::string& text, std::map<std::string, UnitStatRow>& table,
                      std::string& error) {
    Json j;
    return Parse(text, j, error) && UnitStatFrom(j, table, error);
}

bool StageInfoFromJson(const std::string& text, std::vector<StageEnemyTable>& stages,
                       std::string& error) {
    Json j;
    return Parse(text, j, error) && StageInfoFrom(j, stages, error);
}

bool UnitNameFromJson(const std::string& text, std::vector<std::string>& names,
                      std::string& error) {
    Json j;
    return Parse(text, j, error) && UnitNameFrom(j, names, error);
}

bool TitleDataFromJson(const std::string& text, TitleData& data, std::string& error) {
    Json file;
    if (!Parse(text, file, error)) return false;
    if (!file.is_object()) {
        error = "title data is not an object";
        return false;
    }
    Json stat, stages, names;
    TitleData read;
    // The chain stops at the first failure with that step's message in error, so data receives all
    // three tables from one text or none.
    if (!Member(file, kUnitStatKey, stat, error) || !UnitStatFrom(stat, read.unitStat, error) ||
        !Member(file, kStageInfoKey, stages, error) ||
        !StageInfoFrom(stages, read.stageInfo, error) ||
        !Member(file, kUnitNameKey, names, error) || !UnitNameFrom(names, read.unitName, error))
        return false;
    data = std::move(read);
    return true;
}

bool ReadTitleDataFile(const std::string& path, TitleData& data, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::stringstream text;
    // An empty file gives an empty text, which ends as "not valid JSON" with the path in front.
    text << in.rdbuf();
    if (!TitleDataFromJson(text.str(), data, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace pk::game
