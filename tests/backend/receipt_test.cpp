// Store receipts: signature, catalog product, each order credited once.
#include <atomic>
#include <thread>
#include <vector>

#include "backend/api/operations.h"
#include "engine/platform/receipt_signing.h"
#include "tests/backend/backend_fixture.h"

namespace pk::backend::test {
namespace {

class ReceiptTest : public BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped()) return;
        SetCatalog(Json::parse(R"([{"itemId": "crystal.100", "grants": {"GD": 100}},
                                   {"itemId": "crystalreward.1", "prices": {"GD": 0}, "grants": {"GD": 1}}])"));
    }

    static std::string PurchaseData(const std::string& orderId,
                                    const std::string& productId = "crystal.100") {
        return Json{{"orderId", orderId},     {"packageName", "com.pixelkeep.game"},
                    {"productId", productId}, {"purchaseTime", 1766448000000},
                    {"purchaseState", 0},     {"purchaseToken", "token-" + orderId}}
            .dump();
    }

    Json Body(const std::string& data, const std::string& signature) {
        return {{"currencyCode", "KRW"},
                {"purchasePrice", 120000},
                {"receiptJson", data},
                {"signature", signature}};
    }

    HttpReply Validate(const std::string& token, const std::string& data,
                       const std::string& signature) {
        return Post(std::string(op::kValidateReceipt), Body(data, signature), token);
    }

    HttpReply ValidateSigned(const std::string& token, const std::string& data) {
        return Validate(token, data, platform::SignReceipt(StoreKeys().privateKeyPem, data));
    }
};
PK_BACKEND_SUITE(ReceiptTest);

TEST_P(ReceiptTest, AValidReceiptCreditsItsProductOnce) {
    LoginAnswer a = Login("payer");
    std::string data = PurchaseData("GPA.1111-2222-3333-44444");
    HttpReply first = ValidateSigned(a.sessionToken, data);
    ASSERT_EQ(first.status, 200) << first.body.dump();
    EXPECT_TRUE(first.body["credited"].get<bool>());
    EXPECT_EQ(first.body["productId"], "crystal.100");
    EXPECT_EQ(Balance(a.sessionToken), 150);
    // Sent again (the game reports purchases complete before the answer): no second credit.
    for (int i = 0; i < 3; ++i) {
        HttpReply replay = ValidateSigned(a.sessionToken, data);
        ASSERT_EQ(replay.status, 200) << replay.body.dump();
        EXPECT_FALSE(replay.body["credited"].get<bool>());
    }
    EXPECT_EQ(Balance(a.sessionToken), 150);
    // Another order of the same product is another credit.
    ASSERT_EQ(ValidateSigned(a.sessionToken, PurchaseData("GPA.9999")).status, 200);
    EXPECT_EQ(Balance(a.sessionToken), 250);
}

TEST_P(ReceiptTest, ConcurrentReplaysCreditOnce) {
    LoginAnswer a = Login("racer");
    std::string data = PurchaseData("GPA.race");
    std::string signature = platform::SignReceipt(StoreKeys().privateKeyPem, data);
    std::vector<std::thread> threads;
    std::atomic<int> credited{0};
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([&] {
            HttpReply r = Validate(a.sessionToken, data, signature);
            EXPECT_EQ(r.status, 200) << r.body.dump();
            if (r.status == 200 && r.body["credited"].get<bool>()) ++credited;
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(credited.load(), 1);
    EXPECT_EQ(Balance(a.sessionToken), 150);
}

TEST_P(ReceiptTest, ForgedOrAlteredReceiptsAreRefused) {
    LoginAnswer a = Login("forger");
    std::string data = PurchaseData("GPA.forged");
    std::string good = platform::SignReceipt(StoreKeys().privateKeyPem, data);
    platform::RsaKeyPair otherKeys = platform::GenerateRsaKeyPair();
    std::string altered = data;
    altered.replace(altered.find("crystal.100"), 11, "crystal.999");
    std::string flipped = good;
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
    struct Case {
        std::string data, signature;
        ErrorCode code;
    };
    const Case cases[] = {
        {data, platform::SignReceipt(otherKeys.privateKeyPem, data), ErrorCode::InvalidReceipt},
        {altered, good, ErrorCode::InvalidReceipt},
        {data + " ", good, ErrorCode::InvalidReceipt},
        {data, flipped, ErrorCode::InvalidReceipt},
        {data, "not base64!", ErrorCode::InvalidReceipt},
        {data, "", ErrorCode::InvalidParameters},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data + " / " + c.signature.substr(0, 20));
        EXPECT_TRUE(IsError(Validate(a.sessionToken, c.data, c.signature), c.code));
    }
    EXPECT_EQ(Balance(a.sessionToken), 50);
    // The genuine receipt still works afterwards: the refusals recorded nothing.
    EXPECT_EQ(Validate(a.sessionToken, data, good).status, 200);
    EXPECT_EQ(Balance(a.sessionToken), 150);
}

TEST_P(ReceiptTest, ReceiptContentIsChecked) {
    LoginAnswer a = Login("checker");
    // Each case is the good receipt with one member changed (null: left out).
    struct Case {
        const char* member;
        Json value;
        ErrorCode code;
    };
    const Case cases[] = {
        {"productId", "gems.unknown", ErrorCode::ItemNotFound},
        {"orderId", nullptr, ErrorCode::InvalidReceipt},
        {"productId", nullptr, ErrorCode::InvalidReceipt},
        {"purchaseState", nullptr, ErrorCode::PurchaseNotCompleted},
        {"purchaseState", 1, ErrorCode::PurchaseNotCompleted},  // cancelled
        {"purchaseState", 2, ErrorCode::PurchaseNotCompleted},  // pending
        {"purchaseState", "0", ErrorCode::PurchaseNotCompleted},
        {"packageName", nullptr, ErrorCode::ReceiptForAnotherApp},
        {"packageName", "com.other.game", ErrorCode::ReceiptForAnotherApp},
        {"packageName", 7, ErrorCode::ReceiptForAnotherApp},
    };
    for (const Case& c : cases) {
        Json receipt = Json::parse(PurchaseData("GPA.case." + std::string(c.member)));
        if (c.value.is_null())
            receipt.erase(c.member);
        else
            receipt[c.member] = c.value;
        // Without an order id the purchase token keys the order; leave both out.
        if (std::string(c.member) == "orderId") receipt.erase("purchaseToken");
        SCOPED_TRACE(receipt.dump());
        HttpReply reply = ValidateSigned(a.sessionToken, receipt.dump());
        EXPECT_TRUE(IsError(reply, c.code));
    }
    EXPECT_TRUE(IsError(ValidateSigned(a.sessionToken, "[1,2,3]"), ErrorCode::InvalidReceipt));
    // Wrong types in the request itself.
    Json body = Body(PurchaseData("GPA.t"), "sig");
    body["purchasePrice"] = -1;
    EXPECT_TRUE(IsError(Post(std::string(op::kValidateReceipt), body, a.sessionToken),
                        ErrorCode::InvalidParameters));
    body = Body(PurchaseData("GPA.t"), "sig");
    body["receiptJson"] = Json::parse(PurchaseData("GPA.t"));
    EXPECT_TRUE(IsError(Post(std::string(op::kValidateReceipt), body, a.sessionToken),
                        ErrorCode::InvalidParameters));
    EXPECT_EQ(Balance(a.sessionToken), 50);
}

TEST_P(ReceiptTest, ThePackageNameIsASetting) {
    settings_.storePackageName = "kr.example.keep";
    StartBackend();
    LoginAnswer a = Login("relabelled");
    Json receipt = Json::parse(PurchaseData("GPA.relabelled"));
    EXPECT_TRUE(
        IsError(ValidateSigned(a.sessionToken, receipt.dump()), ErrorCode::ReceiptForAnotherApp))
        << "the game's own default package is not this server's";
    receipt["packageName"] = "kr.example.keep";
    EXPECT_EQ(ValidateSigned(a.sessionToken, receipt.dump()).status, 200);
    EXPECT_EQ(Balance(a.sessionToken), 150);
}

TEST_P(ReceiptTest, AnOrderBelongsToTheFirstAccountThatSentIt) {
    LoginAnswer a = Login("owner");
    LoginAnswer b = Login("copycat");
    std::string data = PurchaseData("GPA.shared");
    ASSERT_EQ(ValidateSigned(a.sessionToken, data).status, 200);
    EXPECT_TRUE(IsError(ValidateSigned(b.sessionToken, data), ErrorCode::DuplicatePurchase));
    EXPECT_EQ(Balance(a.sessionToken), 150);
    EXPECT_EQ(Balance(b.sessionToken), 50);
}

TEST_P(ReceiptTest, ReceiptsAreRefusedWithoutTheStoreKey) {
    settings_.storePublicKey.clear();
    StartBackend();
    LoginAnswer a = Login("nokey");
    EXPECT_TRUE(IsError(ValidateSigned(a.sessionToken, PurchaseData("GPA.nokey")),
                        ErrorCode::FeatureDisabled));
    EXPECT_EQ(Balance(a.sessionToken), 50);
}

}  // namespace
}  // namespace pk::backend::test
