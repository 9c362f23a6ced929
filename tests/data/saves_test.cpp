// The deferred save and the direct saves against a real backend: timing on a stepped engine,
// one save of each kind on its way, changes made meanwhile, a backend that fails and recovers.
#include <gtest/gtest.h>

#include <thread>

#include "backend/embedded/embedded_transport.h"
#include "game/data/save_on_quit.h"
#include "tests/data/data_fixture.h"

namespace pk::game::test {
namespace {

using namespace std::chrono_literals;

class SaveTest : public DataTest {
  protected:
    // A signed-in new player whose data has been read (and so needs its first save).
    void NewPlayer(const std::string& id) {
        ASSERT_TRUE(SignIn(id));
        data_->LoadData();
        ASSERT_TRUE(StepUntil([&] { return log_.Count("Data Done") == 1; }));
        ASSERT_EQ(data_->saveDataCount, 2);
    }
    // Steps until no save is on its way (the backend has answered every one sent).
    void AwaitAnswers() {
        ASSERT_TRUE(StepUntil(
            [&] { return !data_->dataSaveOnItsWay() && !data_->goldSaveOnItsWay(); }, 30s));
    }
    backend::Json StoredRecord(const std::string& unit) {
        auto objects = StoredObjects();
        if (!objects.count("PlayerData") || !objects["PlayerData"].contains(unit)) return {};
        return objects["PlayerData"][unit];
    }
};
PK_DATA_SUITE(SaveTest);

TEST_P(SaveTest, ANewPlayersDataIsWrittenOnceALittleMoreThanFiveSecondsLater) {
    NewPlayer("saves-new");
    // The count rose in the frame that read the answer; 4.9 s of frames later nothing is sent.
    StepFor(4.9f);
    EXPECT_FALSE(data_->dataSaveOnItsWay());
    EXPECT_TRUE(StoredObjects().empty());
    StepFor(0.2f);
    EXPECT_TRUE(data_->dataSaveOnItsWay() || log_.Count("Save Data") == 1);
    AwaitAnswers();
    EXPECT_EQ(log_.Count("Save Data"), 1);
    EXPECT_EQ(data_->saveDataCount, 0);
    auto objects = StoredObjects();
    EXPECT_EQ(objects["PlayerData"].dump(), R"({"1":[0,1,0],"3":[0,1,0],"4":[0,1,0],"6":[0,1,0]})");
    EXPECT_EQ(objects["StageProgress"].dump(), R"({"Key":"0","Value":"0"})");
    StepFor(6);
    EXPECT_EQ(log_.Count("Save Data"), 1) << "nothing more to save";
}

TEST_P(SaveTest, APausedOrSpedUpBattleNeitherHoldsTheSaveBackNorHurriesIt) {
    NewPlayer("saves-scaled");
    data_->SaveData();
    AwaitAnswers();
    int saves = log_.Count("Save Data");
    for (float scale : {0.0f, 3.0f}) {
        SCOPED_TRACE(scale);
        engine_->time.timeScale = scale;
        data_->StageProgress.Value = std::to_string(scale);
        ++data_->saveDataCount;
        StepFor(4.9f);
        EXPECT_FALSE(data_->dataSaveOnItsWay());
        EXPECT_EQ(log_.Count("Save Data"), saves);
        StepFor(0.2f);
        AwaitAnswers();
        EXPECT_EQ(log_.Count("Save Data"), ++saves);
        EXPECT_EQ(data_->saveDataCount, 0);
    }
    engine_->time.timeScale = 1;
}

TEST_P(SaveTest, TwoChangesThreeSecondsApartGoOutInOneSave) {
    NewPlayer("saves-two");
    data_->SaveData();
    AwaitAnswers();
    ASSERT_EQ(data_->saveDataCount, 0);
    data_->gold = 100000;

    data_->UnitLevelUp(1, {});
    StepFor(3);
    data_->UnitLevelUp(3, {});
    StepFor(1.9f);
    EXPECT_FALSE(data_->dataSaveOnItsWay()) << "the timer runs from the first change";
    StepFor(0.2f);
    AwaitAnswers();
    EXPECT_EQ(log_.Count("Save Data"), 2);
    EXPECT_EQ(data_->saveDataCount, 0);
    EXPECT_EQ(StoredRecord("1").dump(), "[0,2,0]");
    EXPECT_EQ(StoredRecord("3").dump(), "[0,2,0]");
    EXPECT_EQ(StoredGold(), data_->gold);
}

TEST_P(SaveTest, ASaveOnItsWayIsAnsweredBeforeTheNextAndChangesMeanwhileAreWrittenLater) {
    NewPlayer("saves-overlap");
    HoldBackend();
    StepFor(5.2f);
    ASSERT_TRUE(data_->dataSaveOnItsWay());
    // A change while the save is on its way, and the timer passing 5 s again meanwhile.
    data_->HeroDictionary["1"] = {0, 7, 0};
    ++data_->saveDataCount;
    StepFor(6);
    EXPECT_EQ(data_->saveDataCount, 3);
    ReleaseBackend();
    AwaitAnswers();
    EXPECT_EQ(log_.Count("Save Data"), 1) << "no second save went out while one was on its way";
    EXPECT_EQ(data_->saveDataCount, 1) << "the answer takes off only what the save carried";
    StepFor(5.2f);
    AwaitAnswers();
    EXPECT_EQ(log_.Count("Save Data"), 2);
    EXPECT_EQ(data_->saveDataCount, 0);
    EXPECT_EQ(StoredRecord("1").dump(), "[0,7,0]");
}

TEST_P(SaveTest, ADirectSaveAskedForWhileOneIsOnItsWayFollowsItsAnswer) {
    ASSERT_TRUE(SignIn("saves-direct"));
    data_->gold = 1000;
    ++data_->saveGoldCount;
    HoldBackend();
    StepFor(5.2f);
    ASSERT_TRUE(data_->goldSaveOnItsWay());
    // The result panel pays and saves at once, without raising the count.
    data_->gold += 250;
    data_->SaveGold();
    ReleaseBackend();
    ASSERT_TRUE(StepUntil([&] { return log_.Count("Save Gold") == 2; }, 30s));
    AwaitAnswers();
    EXPECT_EQ(StoredGold(), 1250);
    EXPECT_EQ(data_->saveGoldCount, 0);
}

TEST_P(SaveTest, SavesThatFailAreRetriedUntilTheBackendIsBackAndNothingIsLost) {
    // The server variant starts its client on a port where nothing listens yet; the embedded
    // one finds its file held by another writer until the writes give up.
    int port = 0;
    if (onServer()) {
        server_.reset();
        port = FreeLoopbackPort();
        server_ = std::make_unique<ServerProcess>(databasePath(), port);
        ASSERT_TRUE(server_->running());
        data_->backend = MakeClient();
    } else {
        // A write gives up on the held file after a moment, not after the desktop's 10 s.
        backend::EmbeddedOptions options{databasePath(), backend::FindContentDir(), {}};
        options.databaseWait = std::chrono::milliseconds(300);
        data_->backend = backend::MakeEmbeddedClient(options, engine_->mainThread);
    }
    NewPlayer("saves-recover");
    data_->SaveData();
    AwaitAnswers();
    data_->gold = 5000;
    data_->UnitLevelUp(4, {});
    int gold = data_->gold;

    if (onServer())
        server_->Kill();
    else
        HoldBackend();
    // A direct save (count 0) fails too: the change must still reach the backend later.
    data_->gold += 77;
    data_->SaveGold();
    StepFor(5.2f);
    ASSERT_TRUE(StepUntil([&] { return log_.Contains("Gold Error"); }, 40s));
    EXPECT_GE(data_->saveGoldCount, 1);
    EXPECT_GE(data_->saveDataCount, 1);

    if (onServer()) {
        server_ = std::make_unique<ServerProcess>(databasePath(), port);
        ASSERT_TRUE(server_->running());
    } else {
        ReleaseBackend();
    }
    ASSERT_TRUE(StepUntil(
        [&] {
            return data_->saveGoldCount == 0 && data_->saveDataCount == 0 &&
                   !data_->HasPendingSaves();
        },
        60s));
    EXPECT_EQ(StoredGold(), gold + 77);
    EXPECT_EQ(StoredRecord("4").dump(), "[0,2,0]");
}

TEST_P(SaveTest, ASessionThatHasEndedIsRenewedAndTheSavesStillGoThrough) {
    NewPlayer("saves-session");
    data_->SaveData();
    AwaitAnswers();
    // The same player logs in on five more devices: the oldest session, this run's, ends (as
    // it would a day after the login).
    auto elsewhere = MakeClient();
    for (int i = 0; i < 5; ++i) {
        bool done = false;
        backend::CallOwner owner;
        backend::LoginWithCustomIdRequest login;
        login.customId = customId_;
        elsewhere->LoginWithCustomId(
            owner, login, [&](const backend::LoginAnswer&) { done = true; },
            [&](const backend::Error& e) { ADD_FAILURE() << e.Report(), done = true; });
        ASSERT_TRUE(StepUntil([&] { return done; }));
    }
    data_->gold = 4321;
    data_->SaveGold();
    data_->gold = 5000;
    data_->UnitLevelUp(3, {});
    ASSERT_TRUE(StepUntil([&] { return !data_->HasPendingSaves(); }, 30s));
    EXPECT_EQ(log_.Count("Gold Error"), 0);
    EXPECT_FALSE(log_.Contains("NotAuthenticated"));
    EXPECT_EQ(StoredGold(), data_->gold);
    EXPECT_EQ(StoredRecord("3").dump(), "[0,2,0]");
}

TEST_P(SaveTest, QuittingRightAfterAChangeWritesItFirst) {
    NewPlayer("saves-quit");
    data_->gold = 3000;
    data_->UnitLevelUp(6, {});
    int gold = data_->gold;
    int frames = 0;
    auto frame = [&] {
        ++frames;
        engine_->Step(1.0f / 60);
        std::this_thread::sleep_for(1ms);
    };
    QuitSave quit(*data_);
    while (!quit.Step())
        frame();
    EXPECT_TRUE(quit.saved());
    EXPECT_EQ(log_.Count(kQuitSaveNotice), 1);
    EXPECT_FALSE(data_->HasPendingSaves());
    EXPECT_LT(frames, 60 * 5) << "it did not wait for the deferred save's 5 s";
    EXPECT_EQ(StoredGold(), gold);
    EXPECT_EQ(StoredRecord("6").dump(), "[0,2,0]");
    EXPECT_EQ(StoredRecord("1").dump(), "[0,1,0]");
}

TEST_P(SaveTest, QuittingGivesUpAfterTheLimitWhenTheBackendDoesNotAnswer) {
    NewPlayer("saves-quit-held");
    HoldBackend();
    auto start = std::chrono::steady_clock::now();
    QuitSave quit(*data_, 300ms);
    while (!quit.Step())
        engine_->Step(1.0f / 60), std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(quit.saved());
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 300ms);
    EXPECT_TRUE(log_.Contains("quitting with changes not saved"));
    EXPECT_EQ(data_->saveDataCount, 2) << "nothing counted as saved";
    ReleaseBackend();
}

}  // namespace
}  // namespace pk::game::test
