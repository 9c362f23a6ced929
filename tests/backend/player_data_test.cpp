// Stored objects of the player's entity and player statistics.
#include "backend/api/operations.h"
#include "tests/backend/backend_fixture.h"

namespace pk::backend::test {
namespace {

// Tests what a player can store on the backend: named JSON objects that belong to an entity, and
// named integer statistics that belong to the session's player. The tests log in, write through
// Post and read back through it, so a value passes through request checks, storage and the reply.
// Refusal tests first write a known value, then send bad requests and read the value again,
// because an error code alone would not show a half-finished write. Some log in a second player to
// show that data stays separate.
class ObjectsTest : public BackendTest {};
PK_BACKEND_SUITE(ObjectsTest);

const std::string kGet(op::kGetObjects);
const std::string kSet(op::kSetObjects);

// The entity in the body says whose objects are meant, while the session token says who is asking.
// Tests combine the two freely, for instance one player's entity with another's token.
Json Entity(const LoginAnswer& a) {
    return ToJson(a.entity);
}

TEST_P(ObjectsTest, WritesTwoObjectsAndReadsThemBackInOrder) {
    LoginAnswer a = Login("saver");
    HttpReply empty = Post(kGet, {{"entity", Entity(a)}}, a.sessionToken);
    ASSERT_EQ(empty.status, 200) << empty.body.dump();
    EXPECT_TRUE(empty.body["objects"].empty()) << "a new player has no stored objects";

    // Member order is the game's unit order: it must come back as written.
    Json heroes = Json::parse(R"({"6":[0,1,0],"1":[2,10,3],"4":[0,1,0],"3":[5,1,0]})");
    Json progress = {{"Key", "3"}, {"Value", "125.7"}};
    // Both objects go in one request, and the reply below is keyed by object name, not a list like
    // the request.
    Json write = {{"entity", Entity(a)},
                  {"objects",
                   {{{"name", "PlayerData"}, {"data", heroes}},
                    {{"name", "StageProgress"}, {"data", progress}}}}};
    ASSERT_EQ(Post(kSet, write, a.sessionToken).status, 200);
    HttpReply read = Post(kGet, {{"entity", Entity(a)}}, a.sessionToken);
    ASSERT_EQ(read.status, 200);
    // Comparing the printed text checks member order as well as values. The keys were written as
    // 6, 1, 4, 3; storage that sorts them would return 1, 3, 4, 6 and fail here.
    EXPECT_EQ(read.body["objects"]["PlayerData"].dump(), heroes.dump());
    EXPECT_EQ(read.body["objects"]["StageProgress"], progress);

    // A later write replaces an object whole and leaves the others alone.
    Json fewer = Json::parse(R"({"1":[0,2,0]})");
    // The new value has only the key "1". If the server merged it into the old object, the keys 6,
    // 4 and 3 would still be there in the next read.
    ASSERT_EQ(
        Post(kSet,
             {{"entity", Entity(a)}, {"objects", {{{"name", "PlayerData"}, {"data", fewer}}}}},
             a.sessionToken)
            .status,
        200);
    read = Post(kGet, {{"entity", Entity(a)}}, a.sessionToken);
    EXPECT_EQ(read.body["objects"]["PlayerData"], fewer);
    // StageProgress was not named in the second write, so it must still hold its first value.
    EXPECT_EQ(read.body["objects"]["StageProgress"], progress);
}

TEST_P(ObjectsTest, AnotherPlayersEntityIsRefused) {
    LoginAnswer a = Login("victim");
    LoginAnswer b = Login("intruder");
    Json data = {{"1", {0, 1, 0}}};
    ASSERT_EQ(
        Post(kSet, {{"entity", Entity(a)}, {"objects", {{{"name", "PlayerData"}, {"data", data}}}}},
             a.sessionToken)
            .status,
        200);
    // The entity exists and the session is valid, but they belong to different players. A server
    // that checked only one of the two would hand out the data.
    EXPECT_TRUE(
        IsError(Post(kGet, {{"entity", Entity(a)}}, b.sessionToken), ErrorCode::NotAuthorized));
    Json overwrite = {{"entity", Entity(a)},
                      {"objects", {{{"name", "PlayerData"}, {"data", Json::object()}}}}};
    // The refused write would replace the object with an empty one, which the owner's read at the
    // end would show.
    EXPECT_TRUE(IsError(Post(kSet, overwrite, b.sessionToken), ErrorCode::NotAuthorized));
    // The owner's own id with another entity type is a malformed request, not a matter of rights,
    // hence the different code.
    Json wrongType = {{"entity", {{"id", a.entity.id}, {"type", "master_player_account"}}}};
    EXPECT_TRUE(IsError(Post(kGet, wrongType, a.sessionToken), ErrorCode::InvalidParameters));
    // Nothing changed for the owner.
    EXPECT_EQ(Post(kGet, {{"entity", Entity(a)}}, a.sessionToken).body["objects"]["PlayerData"],
              data);
}

TEST_P(ObjectsTest, BadWritesChangeNothing) {
    LoginAnswer a = Login("careful");
    Json original = {{"1", {0, 1, 0}}};
    // This value is the reference for the whole test. Several bad bodies reuse the name PlayerData
    // so that a partial write would change it.
    ASSERT_EQ(
        Post(kSet,
             {{"entity", Entity(a)}, {"objects", {{{"name", "PlayerData"}, {"data", original}}}}},
             a.sessionToken)
            .status,
        200);
    // The string alone is as long as the limit, and the braces, quotes and member name add 11
    // bytes, so the object is just over it when written as compact JSON.
    Json big = {{"blob", std::string(limits::kObjectBytes, 'x')}};
    Json tooMany = Json::array();
    // The 33 entries are valid one by one, with different names and small values; only their
    // number is wrong.
    for (int i = 0; i < 33; ++i)
        tooMany.push_back({{"name", "o" + std::to_string(i)}, {"data", 1}});
    // The rows cover size, entry count, name, missing data, wrong types, a name used twice and a
    // missing entity. The duplicate is refused outright, so which of the two values would win
    // never matters.
    const Json bad[] = {
        // The second object is too large: the first must not be written either.
        {{"entity", Entity(a)},
         {"objects",
          {{{"name", "PlayerData"}, {"data", Json::object()}}, {{"name", "Big"}, {"data", big}}}}},
        {{"entity", Entity(a)}, {"objects", tooMany}},
        {{"entity", Entity(a)}, {"objects", Json::array()}},
        {{"entity", Entity(a)}, {"objects", {{{"name", ""}, {"data", 1}}}}},
        {{"entity", Entity(a)}, {"objects", {{{"name", std::string(65, 'n')}, {"data", 1}}}}},
        {{"entity", Entity(a)}, {"objects", {{{"name", "PlayerData"}}}}},
        {{"entity", Entity(a)}, {"objects", {{{"name", 7}, {"data", 1}}}}},
        {{"entity", Entity(a)}, {"objects", "PlayerData"}},
        {{"entity", Entity(a)},
         {"objects",
          {{{"name", "PlayerData"}, {"data", 1}}, {{"name", "PlayerData"}, {"data", 2}}}}},
        {{"objects", {{{"name", "PlayerData"}, {"data", 1}}}}},
    };
    for (const Json& body : bad) {
        // The trace is cut because one of the bodies holds a whole oversized object.
        SCOPED_TRACE(body.dump().substr(0, 200));
        EXPECT_TRUE(IsError(Post(kSet, body, a.sessionToken), ErrorCode::InvalidParameters));
    }
    HttpReply read = Post(kGet, {{"entity", Entity(a)}}, a.sessionToken);
    // A size of 1 shows that no other name, such as "Big" or "o0", was left behind by a refused
    // request.
    EXPECT_EQ(read.body["objects"].size(), 1u);
    EXPECT_EQ(read.body["objects"]["PlayerData"], original);
}

TEST_P(ObjectsTest, TheObjectLimitHoldsInsideOneTransaction) {
    LoginAnswer a = Login("hoarder");
    Json first = Json::array();
    // Fills the entity to one below the limit with o0, o1 and so on, each holding its own index.
    // That leaves room for exactly one new name.
    for (size_t i = 0; i < limits::kObjectsPerEntity - 1; ++i) {
        first.push_back({{"name", "o" + std::to_string(i)}, {"data", static_cast<int>(i)}});
    }
    ASSERT_EQ(Post(kSet, {{"entity", Entity(a)}, {"objects", first}}, a.sessionToken).status, 200);
    // Two new names where only one fits: neither may stay, and the existing one is unchanged.
    Json two = {{{"name", "o0"}, {"data", "changed"}},
                {{"name", "extra1"}, {"data", 1}},
                {{"name", "extra2"}, {"data", 2}}};
    // With a limit of N there are N - 1 objects. Replacing o0 adds none, extra1 makes N, and
    // extra2 would make N + 1. By then a server writing one by one would have changed o0 and
    // stored extra1, so the refusal has to undo both.
    EXPECT_TRUE(IsError(Post(kSet, {{"entity", Entity(a)}, {"objects", two}}, a.sessionToken),
                        ErrorCode::InvalidParameters));
    HttpReply read = Post(kGet, {{"entity", Entity(a)}}, a.sessionToken);
    EXPECT_EQ(read.body["objects"].size(), limits::kObjectsPerEntity - 1);
    // o0 was created with its index 0; the text "changed" here would mean that the replacement
    // outlived the refused request.
    EXPECT_EQ(read.body["objects"]["o0"], 0);
}

TEST_P(ObjectsTest, QuotesAndSqlInNamesAndValuesAreStoredAsData) {
    LoginAnswer a = Login("bobby");
    LoginAnswer b = Login("bystander");
    Json bystander = {{"1", {0, 1, 0}}};
    ASSERT_EQ(
        Post(kSet,
             {{"entity", Entity(b)}, {"objects", {{{"name", "PlayerData"}, {"data", bystander}}}}},
             b.sessionToken)
            .status,
        200);
    // The names mix quotes that could end an SQL string, a "$1" that looks like a bound parameter
    // and a backslash that careless escaping would drop or double. They must work as ordinary
    // object names.
    const std::string names[] = {"x'); DELETE FROM entity_objects; --", "\"quoted\"",
                                 "Robert'); DROP TABLE accounts;--", "$1 OR 1=1", "back\\slash"};
    Json objects = Json::array();
    for (const std::string& name : names) {
        objects.push_back(
            {{"name", name}, {"data", {{"v", "'; UPDATE balances SET balance = 999999; --"}}}});
    }
    ASSERT_EQ(Post(kSet, {{"entity", Entity(a)}, {"objects", objects}}, a.sessionToken).status,
              200);
    HttpReply read = Post(kGet, {{"entity", Entity(a)}}, a.sessionToken);
    ASSERT_EQ(read.body["objects"].size(), std::size(names));
    for (const std::string& name : names) {
        // Looking each object up by its original name checks the stored name and the value
        // together. A name altered on the way gives a null here, which does not match.
        EXPECT_EQ(read.body["objects"][name]["v"], "'; UPDATE balances SET balance = 999999; --");
    }
    // The other player's object is the witness for the DELETE and DROP texts: had one run as SQL,
    // this read would fail or come back changed.
    EXPECT_EQ(Post(kGet, {{"entity", Entity(b)}}, b.sessionToken).body["objects"]["PlayerData"],
              bystander);
    // The stored values contain an UPDATE that would set balances to 999999, so both players'
    // balances are compared with the starting 50.
    EXPECT_EQ(Balance(a.sessionToken), 50);
    EXPECT_EQ(Balance(b.sessionToken), 50);
}

// --- Statistics

class StatisticsTest : public BackendTest {};
PK_BACKEND_SUITE(StatisticsTest);

const std::string kGetStats(op::kGetStatistics);
const std::string kUpdateStats(op::kUpdateStatistics);

TEST_P(StatisticsTest, ReadsTheLastValueWritten) {
    LoginAnswer a = Login("gold");
    LoginAnswer b = Login("other");
    HttpReply none = Post(kGetStats, {{"names", {"Gold"}}}, a.sessionToken);
    ASSERT_EQ(none.status, 200);
    // A statistic without a value is left out of the reply, not returned as 0, so a reader must
    // handle an empty list.
    EXPECT_TRUE(none.body["statistics"].empty()) << "never written: no entry";

    // One request may set several statistics, and negative values are allowed.
    ASSERT_EQ(Post(kUpdateStats,
                   {{"statistics",
                     {{{"name", "Gold"}, {"value", 20000}}, {{"name", "Kills"}, {"value", -3}}}}},
                   a.sessionToken)
                  .status,
              200);
    // Replaces 20000 with the largest value allowed. Kills is not part of this write and must
    // survive it, which the read without names confirms.
    ASSERT_EQ(Post(kUpdateStats, {{"statistics", {{{"name", "Gold"}, {"value", INT32_MAX}}}}},
                   a.sessionToken)
                  .status,
              200);
    // The other player writes the same name with another value, so the reads below would show it
    // if statistics were shared between players.
    ASSERT_EQ(
        Post(kUpdateStats, {{"statistics", {{{"name", "Gold"}, {"value", 7}}}}}, b.sessionToken)
            .status,
        200);
    HttpReply gold = Post(kGetStats, {{"names", {"Gold"}}}, a.sessionToken);
    ASSERT_EQ(gold.body["statistics"].size(), 1u);
    EXPECT_EQ(gold.body["statistics"][0]["name"], "Gold");
    EXPECT_EQ(gold.body["statistics"][0]["value"], INT32_MAX);
    // Leaving out the names returns the player's whole set, here Gold and Kills.
    HttpReply all = Post(kGetStats, Json::object(), a.sessionToken);
    EXPECT_EQ(all.body["statistics"].size(), 2u);
    EXPECT_EQ(Post(kGetStats, {{"names", {"Gold"}}}, b.sessionToken).body["statistics"][0]["value"],
              7);
}

TEST_P(StatisticsTest, OutOfRangeAndWrongTypesAreRefused) {
    LoginAnswer a = Login("ranges");
    // The value 5 is the reference for the end of the test; the bad rows use other numbers so that
    // an accepted one would show.
    ASSERT_EQ(
        Post(kUpdateStats, {{"statistics", {{{"name", "Gold"}, {"value", 5}}}}}, a.sessionToken)
            .status,
        200);
    // The first two rows are one step outside the 32-bit range, 2147483648 and -2147483649,
    // computed in 64 bits so that the test itself does not overflow. 1e30 does not fit in 64 bits
    // either, so it must be refused before any conversion to an integer. 1.5 is refused, not
    // rounded, and "5" and true are not read as numbers. In the last row the braces build a single
    // object where a list is required.
    const Json bad[] = {
        {{"statistics", {{{"name", "Gold"}, {"value", int64_t{INT32_MAX} + 1}}}}},
        {{"statistics", {{{"name", "Gold"}, {"value", int64_t{INT32_MIN} - 1}}}}},
        {{"statistics", {{{"name", "Gold"}, {"value", 1e30}}}}},
        {{"statistics", {{{"name", "Gold"}, {"value", 1.5}}}}},
        {{"statistics", {{{"name", "Gold"}, {"value", "5"}}}}},
        {{"statistics", {{{"name", "Gold"}, {"value", true}}}}},
        {{"statistics", {{{"name", "Gold"}}}}},
        {{"statistics", {{{"name", ""}, {"value", 1}}}}},
        {{"statistics", Json::array()}},
        {{"statistics", {{{"name", "Gold"}, {"value", 1}}, {{"name", "Gold"}, {"value", 2}}}}},
        {{"statistics", {{"name", "Gold"}, {"value", 1}}}},
    };
    for (const Json& body : bad) {
        SCOPED_TRACE(body.dump());
        EXPECT_TRUE(
            IsError(Post(kUpdateStats, body, a.sessionToken), ErrorCode::InvalidParameters));
    }
    // The names to read must be a list even when there is only one; a bare string is refused.
    EXPECT_TRUE(IsError(Post(kGetStats, {{"names", "Gold"}}, a.sessionToken),
                        ErrorCode::InvalidParameters));
    EXPECT_EQ(Post(kGetStats, {{"names", {"Gold"}}}, a.sessionToken).body["statistics"][0]["value"],
              5);
}

}  // namespace
}  // namespace pk::backend::test
