// Store purchases end to end: the test store, IAPManager and the backend's receipt check. A
// purchase is consumed only once the backend has answered for good; a validation lost on the
// way is sent again at the next store initialisation, and nothing is credited twice.
#include <filesystem>

#include "common/secure_random.h"
#include "engine/platform/test_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/data/desktop_store.h"
#include "game/data/google_purchase.h"
#include "game/data/iap_manager.h"
#include "game/data/test_purchase_dialog.h"
#include "game/scenes/test_purchase_screen.h"
#include "game/shell/scene_loader.h"
#include "tests/economy/economy_fixture.h"
#include "tests/login/temp_folder.h"
#include "tests/support/answer_dropper.h"

namespace pk::game::testing {
namespace {

using platform::TestStore;

// The default key signs receipts the backend accepts; a test that wants them refused passes
// another key. Give a pendingPath when a purchase has to outlive the store object, since a second
// store built on the same path reads it back.
TestStore::Options StoreOptions(const std::string& key = StoreKeys().privateKeyPem,
                                const std::string& pendingPath = "") {
    TestStore::Options options;
    options.signingKeyPem = key;
    // The third field is the exact decimal text that ends up as hundredths in the backend, so 1.99
    // is stored as 199. The last field is just the display form of the same price.
    options.products = {{"crystal.100", "보석 100개", "1.99", "USD", "$1.99"},
                        {"crystal.550", "보석 550개", "4.35", "USD", "$4.35"}};
    options.pendingPath = pendingPath;
    return options;
}

// Runs each test against the backend kind given as its parameter. Where the two kinds differ, as
// in cutting the network, the test branches on isServer().
class StoreOnBackend : public EconomyTest {
  protected:
    // The random suffix keeps the pending file of one test out of the next one's reach. The name
    // is fixed at construction, but the folder exists only after SetUp.
    std::string folder_ =
        (std::filesystem::temp_directory_path() / ("pk-store-" + SecureRandomHex(6))).string();

    void SetUp() override {
        EconomyTest::SetUp();
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Gives the run's manager this store and reads the catalog, as a login does.
    static IAPManager& Open(EconomyRun& run, std::shared_ptr<TestStore> store) {
        IAPManager& iap = *run.data().iAPManager;
        // The store has to be in place before the refresh, because the catalog's answer leads
        // straight to initialising whatever store the manager holds.
        iap.store = std::move(store);
        iap.RefreshIAPItems();
        // Waits for either outcome, so a store that refuses to start also returns here without a
        // failure. A caller that needs a working store must check IsInitialized() itself.
        EXPECT_TRUE(run.StepUntil(
            [&] { return iap.IsInitialized() || run.log().Contains("OnInitializeFailed"); }));
        return iap;
    }

    // Filters by product alone, not by account or order, so it suits products whose receipts all
    // carry the same price. The id is pasted into the SQL text; pass plain literals.
    int64_t StoredPrice(const std::string& productId) {
        return backend().QueryInt("SELECT price FROM receipts WHERE product_id = '" + productId +
                                  "'");
    }
};

TEST_P(StoreOnBackend, APurchaseIsConsumedOnlyAfterTheBackendCreditedIt) {
    EconomyRun run(backend());
    auto store = std::make_shared<TestStore>(StoreOptions());
    IAPManager& iap = Open(run, store);
    ASSERT_TRUE(iap.IsInitialized());
    EXPECT_TRUE(run.log().Contains("crystal.100 - 0"));
    EXPECT_TRUE(run.log().Contains("crystalreward.3 - 1"));
    // A reload outside a lobby entry leaves the loader's counter alone.
    SceneLoader* loader = SceneLoader::Instance();
    ASSERT_NE(loader, nullptr);
    loader->readsToCome = 2;

    ASSERT_TRUE(iap.BuyProductID("crystal.100"));
    ASSERT_TRUE(store->AnswerPurchase(true));
    ASSERT_EQ(store->pendingPurchases().size(), 1u) << "consumed before the backend answered";
    std::string order = store->pendingPurchases().front().transactionID;
    EXPECT_TRUE(run.log().Contains("Processing transaction: " + order));

    ASSERT_TRUE(run.StepUntil([&] { return store->pendingPurchases().empty(); }));
    EXPECT_EQ(store->consumedTransactions(), std::vector<std::string>{order});
    EXPECT_TRUE(run.log().Contains("Validation successful!"));
    EXPECT_EQ(run.Crystals(), kStartingCrystals + 100);
    // The count shown comes from the backend's balance, read again.
    EXPECT_TRUE(run.StepUntil([&] { return run.data().crystal == kStartingCrystals + 100; }));
    EXPECT_EQ(loader->readsToCome, 2);
    // The localised price 1.99 went to the backend as exactly 199 hundredths.
    EXPECT_EQ(StoredPrice("crystal.100"), 199);
}

TEST_P(StoreOnBackend, AReplayedReceiptCreditsNothingMore) {
    EconomyRun run(backend());
    auto store = std::make_shared<TestStore>(StoreOptions());
    IAPManager& iap = Open(run, store);
    iap.BuyProductID("crystal.550");
    store->AnswerPurchase(true);
    // A copy, taken while the purchase is still pending: the list is emptied on consumption, and
    // the event below points at this object.
    platform::Product bought = store->pendingPurchases().front();
    ASSERT_TRUE(run.StepUntil([&] { return store->pendingPurchases().empty(); }));
    EXPECT_EQ(run.Crystals(), kStartingCrystals + 550);
    EXPECT_EQ(StoredPrice("crystal.550"), 435) << "4.35 × 100 in floats is 434.99…";

    // The store hands the same purchase over again, twice at once.
    int successes = run.log().Count("Validation successful!");
    // The first purchase has already logged one success, so the replay is measured against this
    // count and not against zero.
    platform::PurchaseEvent event{&bought};
    // Both calls come with no frame between them, so the first validation is still unanswered when
    // the second arrives. The backend answers a known receipt with success but adds nothing, hence
    // one more success line and an unchanged balance.
    iap.ProcessPurchase(event);
    iap.ProcessPurchase(event);
    ASSERT_TRUE(
        run.StepUntil([&] { return run.log().Count("Validation successful!") > successes; }));
    // Gives a wrongly sent second validation time to be answered and logged before the count is
    // compared.
    run.Frames(30);
    EXPECT_EQ(run.log().Count("Validation successful!"), successes + 1)
        << "a second delivery while one is on its way sends nothing";
    EXPECT_EQ(run.Crystals(), kStartingCrystals + 550);
}

TEST_P(StoreOnBackend, AForgedReceiptIsRefusedForGoodAndConsumed) {
    EconomyRun run(backend());
    // Static, so the key pair is generated once and shared by the runs of this test for the
    // different backends.
    static const platform::RsaKeyPair forger = platform::GenerateRsaKeyPair();
    auto store = std::make_shared<TestStore>(StoreOptions(forger.privateKeyPem));
    IAPManager& iap = Open(run, store);
    iap.BuyProductID("crystal.100");
    store->AnswerPurchase(true);
    // A refusal is a final answer, so the purchase is consumed although nothing is credited. Left
    // pending, it would be sent and refused again at each start.
    ASSERT_TRUE(run.StepUntil([&] { return store->pendingPurchases().empty(); }));
    EXPECT_TRUE(run.log().Contains("Validation failed: 1013 InvalidReceipt"));
    EXPECT_FALSE(run.log().Contains("Validation successful!"));
    EXPECT_EQ(store->consumedTransactions().size(), 1u);
    EXPECT_EQ(run.Crystals(), kStartingCrystals);
}

TEST_P(StoreOnBackend, AValidationLostOnTheWayIsSentAgainAtTheNextInitialisation) {
    std::string account = "lost-" + SecureRandomHex(6);
    std::string pending = folder_ + "/pending.json";
    {
        EconomyRun run(backend(), account);
        auto store = std::make_shared<TestStore>(StoreOptions(StoreKeys().privateKeyPem, pending));
        IAPManager& iap = Open(run, store);
        ASSERT_TRUE(iap.IsInitialized());
        // The network goes away between the store's dialog and the backend.
        if (backend().isServer())
            backend().StopServer();
        else
            run.data().backend = backend::Client::Http(
                {"http://127.0.0.1:1", std::chrono::seconds(1), std::chrono::seconds(2), 1},
                run.engine().mainThread);
        iap.BuyProductID("crystal.100");
        store->AnswerPurchase(true);
        ASSERT_TRUE(run.StepUntil([&] { return run.log().Contains("Validation failed: "); }));
        EXPECT_TRUE(run.log().Contains("ConnectionFailed"));
        EXPECT_EQ(store->pendingPurchases().size(), 1u) << "the purchase must stay in the store";
        EXPECT_TRUE(store->consumedTransactions().empty());
    }
    // The next start: a new store reads what it kept, the backend is back.
    if (backend().isServer()) {
        backend().StartServer();
        ASSERT_TRUE(backend().ok());
    }
    EconomyRun run(backend(), account);
    EXPECT_EQ(run.Crystals(), kStartingCrystals) << "nothing credited while the network was away";
    auto store = std::make_shared<TestStore>(StoreOptions(StoreKeys().privateKeyPem, pending));
    Open(run, store);
    ASSERT_TRUE(run.StepUntil([&] { return store->pendingPurchases().empty(); }));
    EXPECT_TRUE(run.log().Contains("Validation successful!"));
    EXPECT_EQ(run.Crystals(), kStartingCrystals + 100);
    EXPECT_EQ(store->consumedTransactions().size(), 1u);
}

TEST_P(StoreOnBackend, AValidationLostOnTheWayIsSentAgainEveryHalfMinuteWithinTheRun) {
    if (!backend().isServer()) GTEST_SKIP() << "only a server has a network to lose an answer in";
    EconomyRun run(backend());
    pk::test::AnswerDropper relay(backend().port());
    ASSERT_TRUE(run.ReachServerThrough(relay.url()));
    auto store = std::make_shared<TestStore>(StoreOptions());
    IAPManager& iap = Open(run, store);
    ASSERT_TRUE(iap.IsInitialized());
    const std::string validate(backend::op::kValidateReceipt);
    relay.DropAnswers(validate, 2);
    iap.BuyProductID("crystal.100");
    store->AnswerPurchase(true);
    ASSERT_TRUE(run.StepUntil([&] { return run.log().Contains("Validation failed: "); }));
    // Engine time, stepped: the first try and one retry half a minute later are both lost.
    auto stepGame = [&](float seconds) { run.StepFor(seconds); };
    stepGame(IAPManager::kValidationRetrySeconds - 1);
    EXPECT_EQ(relay.Dropped(validate), 1) << "no retry before the half minute";
    EXPECT_EQ(store->pendingPurchases().size(), 1u);
    ASSERT_TRUE(run.StepUntil([&] { return relay.Dropped(validate) == 2; }, 30));
    ASSERT_TRUE(run.StepUntil([&] { return store->pendingPurchases().empty(); }, 60))
        << "the third try, a half minute after the second, is answered";
    EXPECT_TRUE(run.log().Contains("Validation successful!"));
    EXPECT_EQ(store->consumedTransactions().size(), 1u);
    EXPECT_TRUE(run.StepUntil([&] { return run.data().crystal == kStartingCrystals + 100; }))
        << "the crystals show after the reload";
    EXPECT_EQ(run.Crystals(), kStartingCrystals + 100) << "credited once";
    // Nothing is sent again once it is settled.
    stepGame(2 * IAPManager::kValidationRetrySeconds);
    EXPECT_EQ(run.log().Count("Validation successful!"), 1);
}

TEST_P(StoreOnBackend, ACatalogWhoseAnswerIsLostIsReadAgainAndTheStoreStarts) {
    if (!backend().isServer()) GTEST_SKIP() << "only a server has a network to lose an answer in";
    EconomyRun run(backend());
    pk::test::AnswerDropper relay(backend().port());
    // The detour has to be set up before Open, or the catalog request would go straight to the
    // server and no answer would be lost.
    ASSERT_TRUE(run.ReachServerThrough(relay.url()));
    const std::string catalog(backend::op::kGetCatalog);
    relay.DropAnswers(catalog, 1);
    auto store = std::make_shared<TestStore>(StoreOptions());
    IAPManager& iap = Open(run, store);
    // Proves that an answer really was dropped; without it the test would also pass with no retry
    // at all.
    EXPECT_EQ(relay.Dropped(catalog), 1);
    EXPECT_TRUE(iap.IsInitialized()) << "the store can sell for the rest of the run";
    // The retry repeats the catalog request, not the store's start: initialisation waits for a
    // catalog that arrived, so it happens once.
    EXPECT_EQ(store->initializeCount(), 1);
    iap.BuyProductID("crystal.100");
    store->AnswerPurchase(true);
    ASSERT_TRUE(run.StepUntil([&] { return run.log().Contains("Validation successful!"); }));
    EXPECT_EQ(run.Crystals(), kStartingCrystals + 100);
}

TEST_P(StoreOnBackend, WithoutAKeyTheStoreStaysOffAndPurchasesFail) {
    EconomyRun run(backend());
    auto store = std::make_shared<TestStore>(StoreOptions(""));
    IAPManager& iap = Open(run, store);
    // Open returned because of this failure line, not because the store became ready.
    EXPECT_TRUE(
        run.log().Contains("OnInitializeFailed InitializationFailureReason:PurchasingUnavailable"));
    EXPECT_FALSE(iap.IsInitialized());
    EXPECT_FALSE(iap.BuyProductID("crystal.100"));
    EXPECT_TRUE(run.log().Contains("IAP Service is not initialized!"));
    // The manager turned the request down itself, so no confirmation is left open in the store.
    EXPECT_FALSE(store->purchaseWaiting());
    // A purchase the store hands over meanwhile is not consumed unvalidated.
    platform::Product early;
    early.id = "crystal.100";
    early.receipt = "{}";
    // Pending tells the store to keep the purchase and hand it over again later. Complete would
    // drop it before the backend had seen the receipt.
    EXPECT_EQ(iap.ProcessPurchase({&early}), platform::PurchaseProcessingResult::Pending);
}

TEST_P(StoreOnBackend, ALaterLoginReadsTheCatalogButInitialisesTheStoreOnce) {
    EconomyRun run(backend());
    auto store = std::make_shared<TestStore>(StoreOptions());
    IAPManager& iap = Open(run, store);
    // These lines are logged when the store initialises, so an unchanged count later shows that
    // the second catalog did not start it again.
    int catalogs = run.log().Count("crystal.100 - 0");
    iap.RefreshIAPItems();
    // A fixed time, because the checks below can already hold before the second answer arrives,
    // and waiting for a condition would end too early.
    run.StepFor(1.5);  // the second catalog's answer is in
    EXPECT_FALSE(iap.catalog().empty());
    EXPECT_EQ(store->initializeCount(), 1);
    EXPECT_EQ(run.log().Count("crystal.100 - 0"), catalogs);
}

TEST_P(StoreOnBackend, TheDesktopDialogNamesProductAndPriceAndAsksFirst) {
    for (bool buy : {false, true}) {
        SCOPED_TRACE(buy ? "bought" : "cancelled");
        EconomyRun run(backend());
        // The desktop store brings its own products, priced in won, so crystal.1200 exists here
        // though StoreOptions does not list it.
        auto store = MakeDesktopStore(StoreKeys().privateKeyPem, "", TestPurchaseDialogTemplate());
        IAPManager& iap = Open(run, store);
        ASSERT_TRUE(iap.BuyProductID("crystal.1200"));
        run.Frames(1);
        auto* dialog = run.engine().FindObjectOfType<TestPurchaseDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->productText->text, "보석 1200개");
        EXPECT_EQ(dialog->priceText->text, "₩12,000");
        std::vector<Text*> labels;
        dialog->gameObject()->GetComponentsInChildren(labels);
        bool marked = false;
        for (Text* t : labels)
            marked = marked || t->text == "테스트 구매";
        EXPECT_TRUE(marked) << "the dialog says it is a test purchase";
        EXPECT_TRUE(store->pendingPurchases().empty()) << "nothing bought before the answer";

        std::vector<Button*> buttons;
        dialog->gameObject()->GetComponentsInChildren(buttons);
        // The dialog has both buttons, so the object's name picks the one for this round.
        for (Button* b : buttons)
            if (b->gameObject()->name == (buy ? "Buy Button" : "Cancel Button")) b->Press();
        run.Frames(2);
        EXPECT_EQ(run.engine().FindObjectOfType<TestPurchaseDialog>(), nullptr);
        if (buy) {
            ASSERT_TRUE(
                run.StepUntil([&] { return run.data().crystal == kStartingCrystals + 1200; }));
            // The backend stores hundredths whatever the currency: 12,000 won × 100 = 1,200,000,
            // even though the won has no smaller unit in use.
            EXPECT_EQ(StoredPrice("crystal.1200"), 1200000);
        } else {
            EXPECT_TRUE(run.log().Contains(
                "OnPurchaseFailed: FAIL. Product: 'crystal.1200', PurchaseFailureReason: "
                "UserCancelled"));
            // Leaves time for a validation that should not exist to reach the backend before the
            // balance is read.
            run.Frames(30);
            EXPECT_EQ(run.Crystals(), kStartingCrystals);
        }
        // Holds in both rounds for different reasons: a cancelled purchase never became pending, a
        // bought one has been consumed.
        EXPECT_TRUE(store->pendingPurchases().empty());
    }
}

PK_ECONOMY_SUITE(StoreOnBackend);

TEST(TestPurchaseDialogLook, EveryPartIsOnScreenFromTallToWide) {
    // Width over height runs from 0.45 (720x1600) through 0.5625 (540x960 and 1080x1920) to 0.75
    // (1200x1600). Two sizes share a ratio, so scaling is covered as well as shape.
    for (Vec2 screen : {Vec2{540, 960}, Vec2{720, 1600}, Vec2{1080, 1920}, Vec2{1200, 1600}}) {
        SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
        Engine engine{EngineConfig{1, ""}};
        GameObject* root = engine.Instantiate(TestPurchaseDialogTemplate());
        auto* canvas = root->GetComponent<Canvas>();
        // The size must be set before Layout(), which works out the rectangles that screenRect()
        // then returns.
        canvas->screenSize = screen;
        canvas->Layout();
        int graphics = 0;
        for (const Ref<Graphic>& g : canvas->drawList()) {
            ASSERT_TRUE(g);
            Rect r = g->screenRect();
            // Half a pixel of slack on each edge absorbs rounding from scaling the layout.
            EXPECT_GE(r.x, -0.5f) << g->gameObject()->name;
            EXPECT_LE(r.xMax(), screen.x + 0.5f) << g->gameObject()->name;
            EXPECT_GE(r.y, -0.5f) << g->gameObject()->name;
            EXPECT_LE(r.yMax(), screen.y + 0.5f) << g->gameObject()->name;
            ++graphics;
        }
        // Guards against an empty draw list, with which the loop above would pass without checking
        // anything.
        EXPECT_GT(graphics, 10);
    }
}

// Digits past the second decimal are cut, not rounded: 19.999 gives 1999, not 2000. A point needs
// digits on both sides, and signs, exponents and grouping commas are refused, as is a number too
// large for 64 bits.
TEST(StorePrice, HundredthsAreExact) {
    struct Case {
        const char* text;
        int64_t hundredths;  // -1: not a price
    } cases[] = {
        {"1.99", 199}, {"1200", 120000}, {"0.5", 50},
        {"4.35", 435}, {"0.29", 29},     {"19.999", 1999},
        {"0", 0},      {"", -1},         {".5", -1},
        {"1.", -1},    {"-1", -1},       {"1e3", -1},
        {"1,200", -1}, {"1.2.3", -1},    {"99999999999999999999", -1},
    };
    for (const Case& c : cases) {
        // Parse gives an empty result for text that is no price, shown as -1 here; no accepted
        // price can be negative, so the two cannot be confused.
        auto price = platform::Decimal::Parse(c.text);
        EXPECT_EQ(price ? price->HundredthsTruncated() : -1, c.hundredths) << c.text;
    }
}

TEST(ReceiptRecords, ReadTheStoreReceiptAndRefuseWhatIsNotOne) {
    // The receipt is JSON nested as text: Payload is a string holding an object, whose json member
    // is again a string. The unknown skuDetails member must not get in the way.
    std::string payload =
        R"({"json":"{\"orderId\":\"GPA.1\"}","signature":"c2ln","skuDetails":"x"})";
    backend::Json outer = {
        {"Store", "GooglePlay"}, {"TransactionID", "GPA.1"}, {"Payload", payload}};
    auto receipt = GooglePurchase::FromJson(outer.dump());
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->Store, "GooglePlay");
    EXPECT_EQ(receipt->TransactionID, "GPA.1");
    // The innermost record stays text, character for character, because the signature is made over
    // exactly that text and parsing and rewriting it could change it.
    EXPECT_EQ(receipt->payloadData.json, R"({"orderId":"GPA.1"})");
    EXPECT_EQ(receipt->payloadData.signature, "c2ln");

    // Covers wrong types as well as missing parts: an array at the top, a payload without its
    // signature, and a Payload given as an object where a string is required.
    for (const char* bad :
         {"", "not json", "[]", R"({"Store":"GooglePlay"})", R"({"Payload":"not json"})",
          R"({"Payload":"{\"json\":\"x\"}"})", R"({"Payload":{"json":"x","signature":"y"}})"}) {
        EXPECT_FALSE(GooglePurchase::FromJson(bad)) << bad;
    }
    // Nesting too deep to read safely is refused before parsing.
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_FALSE(GooglePurchase::FromJson(deep));
    // The payload is parsed on its own after being taken out of the outer receipt, so it needs the
    // same depth limit.
    EXPECT_FALSE(PayloadData::FromJson(deep));
}

// Counts what the store tells its listener.
struct CountingListener : platform::StoreListener {
    int initialized = 0, failed = 0, purchases = 0;
    // Not owned; null until OnInitialized has run, and usable only while the store that passed it
    // lives.
    platform::StoreController* controller = nullptr;
    void OnInitialized(platform::StoreController& c) override {
        ++initialized;
        controller = &c;
    }
    void OnInitializeFailed(platform::InitializationFailureReason) override { ++failed; }
    platform::PurchaseProcessingResult ProcessPurchase(const platform::PurchaseEvent&) override {
        ++purchases;
        // Never completes a purchase, so each one stays in the store and can be seen again by the
        // next store on the same file.
        return platform::PurchaseProcessingResult::Pending;
    }
    void OnPurchaseFailed(const platform::Product&, platform::PurchaseFailureReason) override {}
};

TEST(TestStoreFile, ADamagedFileOfPendingPurchasesIsKeptAsideNotOverwritten) {
    TempFolder folder;
    std::string path = folder.Path("pending.json");
    TempFolder::Write(path, "[{\"productId\": \"crystal.100\", \"transactionID\"");
    LogLines log;
    TestStore store(StoreOptions(StoreKeys().privateKeyPem, path));
    CountingListener listener;
    store.Initialize(listener, {{"crystal.100"}});
    EXPECT_EQ(listener.initialized, 1) << "the store still opens";
    EXPECT_EQ(listener.purchases, 0);
    EXPECT_TRUE(log.Contains(path + " is damaged; kept as " + path + ".damaged"));
    EXPECT_EQ(TempFolder::Read(path + ".damaged"),
              "[{\"productId\": \"crystal.100\", \"transactionID\"");

    // A purchase left pending after it goes into a fresh file and comes back at the next start.
    listener.controller->InitiatePurchase("crystal.100");
    ASSERT_TRUE(store.AnswerPurchase(true));
    EXPECT_EQ(listener.purchases, 1);
    TestStore next(StoreOptions(StoreKeys().privateKeyPem, path));
    CountingListener again;
    next.Initialize(again, {{"crystal.100"}});
    EXPECT_EQ(again.purchases, 1);
    ASSERT_EQ(next.pendingPurchases().size(), 1u);
    EXPECT_EQ(next.pendingPurchases().front().transactionID,
              store.pendingPurchases().front().transactionID);
    EXPECT_EQ(next.pendingPurchases().front().metadata.isoCurrencyCode, "USD");
}

}  // namespace
}  // namespace pk::game::testing
