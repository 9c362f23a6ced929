// The data controller's machinery on its own: the deferred save's counting, the pending
// charges and grants with their request ids, and the lobby entry's four reads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/data/deferred_save.h"
#include "game/data/lobby_entry_reads.h"
#include "game/data/pending_payments.h"

namespace pk::game {
namespace {

// A deferred save whose writes wait to be answered by the test, oldest first.
struct SaveRun {
    int count = 0;
    float timer = 0;
    bool canSend = true;
    int writes = 0;
    std::vector<std::function<void(bool)>> unanswered;
    DeferredSave save{count, timer, [this](std::function<void(bool)> answered) {
                          if (!canSend) return false;
                          ++writes;
                          unanswered.push_back(std::move(answered));
                          return true;
                      }};
    void Answer(bool ok) {
        ASSERT_FALSE(unanswered.empty()) << "nothing to answer";
        auto answered = std::move(unanswered.front());
        unanswered.erase(unanswered.begin());
        answered(ok);
    }
    void Frames(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.1f)
            save.Frame(0.1f);
    }
};

TEST(DeferredSave, CountsWhatEachSaveCarried) {
    // Each case: what happens, in order; then how many writes went out and what is left.
    struct Case {
        const char* name;
        std::function<void(SaveRun&)> steps;
        int writes, count;
        bool onItsWay;
    } cases[] = {
        {"a change waits its five seconds, then one write carries it",
         [](SaveRun& r) {
             ++r.count;
             r.Frames(5);
             EXPECT_EQ(r.writes, 0) << "not before the delay";
             r.Frames(0.2f);
             r.Answer(true);
         },
         1, 0, false},
        {"two changes three seconds apart go out together, timed from the first",
         [](SaveRun& r) {
             ++r.count;
             r.Frames(3);
             ++r.count;
             r.Frames(2.2f);
             r.Answer(true);
         },
         1, 0, false},
        {"a change made while a save is on its way stays counted for the next",
         [](SaveRun& r) {
             ++r.count;
             r.Frames(5.2f);
             ++r.count;
             r.Answer(true);
             EXPECT_EQ(r.count, 1);
             r.Frames(5.2f);
         },
         2, 1, true},
        {"a failed save changes no count and is sent again five seconds later",
         [](SaveRun& r) {
             r.count = 2;
             r.Frames(5.2f);
             r.Answer(false);
             EXPECT_EQ(r.count, 2);
             r.Frames(5.2f);
             r.Answer(true);
         },
         2, 0, false},
        {"a direct save with nothing counted subtracts nothing",
         [](SaveRun& r) {
             r.save.Save();
             r.Answer(true);
         },
         1, 0, false},
        {"a direct save that fails counts its change, which the deferred save then writes",
         [](SaveRun& r) {
             r.save.Save();
             r.Answer(false);
             EXPECT_EQ(r.count, 1);
             r.Frames(5.2f);
             r.Answer(true);
         },
         2, 0, false},
        {"a save asked for while one is on its way follows as soon as it is answered",
         [](SaveRun& r) {
             r.save.Save();
             r.save.Save();
             r.save.Save();
             EXPECT_EQ(r.writes, 1) << "one on its way at a time";
             r.Answer(true);
         },
         2, 0, true},
        {"no second save while one is on its way; the next waits its delay after the answer",
         [](SaveRun& r) {
             r.save.Save();
             ++r.count;
             r.Frames(12);
             EXPECT_EQ(r.writes, 1);
             r.Answer(true);
             r.Frames(5);
             EXPECT_EQ(r.writes, 1);
             r.Frames(0.2f);
         },
         2, 1, true},
        {"a save that cannot be sent is not on its way and keeps its count",
         [](SaveRun& r) {
             r.canSend = false;
             ++r.count;
             r.Frames(5.2f);
         },
         0, 1, false},
        {"quitting sends a counted change at once, but not a second one on top",
         [](SaveRun& r) {
             ++r.count;
             r.save.SendCounted();
             r.save.SendCounted();
         },
         1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveRun run;
        c.steps(run);
        EXPECT_EQ(run.writes, c.writes);
        EXPECT_EQ(run.count, c.count);
        EXPECT_EQ(run.save.onItsWay(), c.onItsWay);
        EXPECT_EQ(run.save.unsaved(), c.count > 0 || c.onItsWay);
    }
}

TEST(PendingPayments, EachChargeAndGrantKeepsItsOwnRequestIdUntilSettled) {
    PendingPayments pending;
    EXPECT_TRUE(pending.empty());
    std::string box = pending.AddCharge(100, {ChargeFor::Kind::RandomBox, 0, "Lobby"}).requestId;
    std::string gold = pending.AddCharge(140, {ChargeFor::Kind::Gold, 20000}).requestId;
    std::string grant = pending.AddGrant("crystalreward.3", 3).requestId;
    std::set<std::string> ids{box, gold, grant};
    EXPECT_EQ(ids.size(), 3u);
    for (const std::string& id : ids) {
        EXPECT_EQ(id.size(), 32u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    }
    ASSERT_NE(pending.charge(gold), nullptr);
    EXPECT_EQ(pending.charge(gold)->price, 140);
    EXPECT_EQ(pending.charge(gold)->buys, (ChargeFor{ChargeFor::Kind::Gold, 20000}));
    EXPECT_EQ(pending.charge(grant), nullptr) << "a grant is not a charge";
    ASSERT_NE(pending.grant(grant), nullptr);
    EXPECT_EQ(pending.grant(grant)->productID, "crystalreward.3");

    EXPECT_FALSE(pending.onItsWay());
    EXPECT_TRUE(pending.grantWaiting());
    pending.grant(grant)->onItsWay = true;
    EXPECT_TRUE(pending.onItsWay());
    EXPECT_FALSE(pending.grantWaiting());

    pending.Settle(gold);
    EXPECT_EQ(pending.charge(gold), nullptr);
    ASSERT_NE(pending.charge(box), nullptr) << "only the one settled goes";
    pending.Settle("not-an-id");
    pending.Settle(box);
    pending.Settle(grant);
    EXPECT_TRUE(pending.empty());
}

TEST(PendingPayments, ChargesLeftInTheFileAreTakenBackByTheirOwnAccountOnly) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("pk-charges-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string path = (dir / "crystal-charges.json").string();
    std::string gold, box;
    {
        PendingPayments run;  // a run that quits before its charges are answered
        run.KeepChargesIn(path);
        run.SetAccount("player-a");
        gold = run.AddCharge(140, {ChargeFor::Kind::Gold, 20000}).requestId;
        run.SetAccount("player-b");
        box = run.AddCharge(100, {ChargeFor::Kind::RandomBox, 0, "Lobby"}).requestId;
        std::string settled = run.AddCharge(450, {ChargeFor::Kind::Gold, 68000}).requestId;
        run.Settle(settled);
        run.AddGrant("crystalreward.2", 2);  // grants are not kept here
    }
    PendingPayments next;
    next.KeepChargesIn(path);
    next.SetAccount("player-a");
    EXPECT_EQ(next.TakeStoredCharges(), std::vector<std::string>{gold});
    ASSERT_NE(next.charge(gold), nullptr);
    EXPECT_EQ(next.charge(gold)->price, 140);
    EXPECT_EQ(next.charge(gold)->buys, (ChargeFor{ChargeFor::Kind::Gold, 20000}));
    EXPECT_TRUE(next.grants().empty());
    next.Settle(gold);
    // Player b's charge stays in the file for b, a box without its reveal scene.
    PendingPayments later;
    later.KeepChargesIn(path);
    later.SetAccount("player-b");
    EXPECT_EQ(later.TakeStoredCharges(), std::vector<std::string>{box});
    ASSERT_NE(later.charge(box), nullptr);
    EXPECT_EQ(later.charge(box)->buys.kind, ChargeFor::Kind::RandomBox);
    EXPECT_TRUE(later.TakeStoredCharges().empty()) << "taken once";

    // A damaged file is kept aside, never written over.
    { std::ofstream(path) << "[{\"account\": 3"; }
    PendingPayments damaged;
    damaged.KeepChargesIn(path);
    damaged.SetAccount("player-a");
    EXPECT_TRUE(damaged.TakeStoredCharges().empty());
    EXPECT_TRUE(fs::exists(path + ".damaged"));
    damaged.AddCharge(100, {ChargeFor::Kind::RandomBox});
    std::ifstream aside(path + ".damaged");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), "[{\"account\": 3");
    fs::remove_all(dir);
}

TEST(LobbyEntryReads, AnswersCountOncePerEntryAndOnlyForTheirOwnEntry) {
    using R = LobbyEntryReads;
    R reads;
    EXPECT_EQ(reads.entryOfNewRead(), 0) << "no entry yet";
    EXPECT_TRUE(reads.Missing().empty());
    reads.Begin();
    int first = reads.entryOfNewRead();
    EXPECT_NE(first, 0);
    EXPECT_EQ(reads.Missing(),
              (std::vector<R::Read>{R::kObjects, R::kGold, R::kCrystal, R::kTitle}));
    reads.Succeeded(R::kGold);
    EXPECT_TRUE(reads.Counted(first, R::kGold));
    EXPECT_FALSE(reads.Counted(first, R::kObjects));
    EXPECT_FALSE(reads.Counted(0, R::kGold)) << "a read outside an entry is never counted";
    EXPECT_EQ(reads.Missing(), (std::vector<R::Read>{R::kObjects, R::kCrystal, R::kTitle}));

    // The next login's entry: answers of the first one change nothing any more.
    reads.Begin();
    int second = reads.entryOfNewRead();
    EXPECT_NE(second, first);
    EXPECT_FALSE(reads.Current(first));
    EXPECT_TRUE(reads.Current(second));
    EXPECT_TRUE(reads.Current(0)) << "a refresh outside an entry still lands";
    EXPECT_FALSE(reads.Counted(second, R::kGold)) << "a new entry counts every read again";
    for (R::Read read : {R::kObjects, R::kGold, R::kCrystal, R::kTitle})
        reads.Succeeded(read);
    EXPECT_TRUE(reads.Missing().empty());
    EXPECT_EQ(reads.entryOfNewRead(), 0) << "the entry is over once all four are in";
}

}  // namespace
}  // namespace pk::game
