#pragma once
// The JSON text forms of the player's stored objects and of the balance tables. Readers check
// the whole text first and touch their output only when it is valid; on bad input they return
// false with a message saying what is wrong.
#include <map>
#include <string>
#include <vector>

#include "game/data/game_types.h"

namespace pk::game {

// "PlayerData": {"1":[0,1,0],...} in the map's order.
std::string PlayerDataToJson(const HeroDictionaryMap& heroes);
bool PlayerDataFromJson(const std::string& text, HeroDictionaryMap& heroes, std::string& error);

// "StageProgress": {"Key":"0","Value":"0"}.
std::string StageProgressToJson(const KeyValuePair& progress);
bool StageProgressFromJson(const std::string& text, KeyValuePair& progress, std::string& error);

// The three balance tables as the title data holds them.
struct TitleData {
    std::map<std::string, UnitStatRow> unitStat;  // "unit stat"
    std::vector<StageEnemyTable> stageInfo;       // "stage info"
    std::vector<std::string> unitName;            // "unit name"
};
constexpr const char* kUnitStatKey = "unit stat";
constexpr const char* kStageInfoKey = "stage info";
constexpr const char* kUnitNameKey = "unit name";

bool UnitStatFromJson(const std::string& text, std::map<std::string, UnitStatRow>& table,
                      std::string& error);
bool StageInfoFromJson(const std::string& text, std::vector<StageEnemyTable>& stages,
                       std::string& error);
bool UnitNameFromJson(const std::string& text, std::vector<std::string>& names, std::string& error);

// A title data file: one object with the members "unit stat", "stage info" and "unit name",
// each either the table's JSON text as a string or the table itself.
bool TitleDataFromJson(const std::string& text, TitleData& data, std::string& error);
bool ReadTitleDataFile(const std::string& path, TitleData& data, std::string& error);

}  // namespace pk::game
