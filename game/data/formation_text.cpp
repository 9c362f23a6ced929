/*
 * Reads a formation in two splits, at commas into entries and at colons into fields, and checks
 * the shape and range of each entry before going on to the next.
 */
#include "game/data/formation_text.h"

#include <charconv>
#include <sstream>

namespace pk::game {
namespace {

bool ParseInt(const std::string& s, int& out) {
    // from_chars stops at the first character that does not fit, so reaching the end is required
    // too: "1x" fails for that reason, while " 1" and a number beyond int fail through ec.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

}  // namespace

bool ParseFormation(const std::string& text, int unitCount, std::vector<FormationRow>& rows,
                    std::string& error) {
    std::vector<FormationRow> read;
    std::stringstream entries(text);
    std::string entry;
    while (std::getline(entries, entry, ',')) {
        std::stringstream fields(entry);
        std::vector<std::string> part;
        for (std::string field; std::getline(fields, field, ':');)
            part.push_back(field);
        FormationRow row{};
        if (part.size() != 3 || !ParseInt(part[0], row[0]) || !ParseInt(part[1], row[1]) ||
            !ParseInt(part[2], row[2])) {
            error = "formation entry \"" + entry + "\" is not unit:tier:level";
            return false;
        }
        if (row[0] < 1 || row[0] > unitCount || row[1] < 0 || row[1] > 5 || row[2] < 1 ||
            row[2] > 10) {
            error = "formation entry \"" + entry + "\" is out of range (unit 1.." +
                    std::to_string(unitCount) + ", tier 0..5, level 1..10)";
            return false;
        }
        read.push_back(row);
    }
    // Empty text yields no entry, passes the loop and is refused here; so is a ninth unit.
    if (read.empty() || int(read.size()) > kFormationSlots) {
        error = "a formation holds 1 to 8 units";
        return false;
    }
    rows = std::move(read);
    return true;
}

}  // namespace pk::game
