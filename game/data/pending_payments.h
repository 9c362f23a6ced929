#pragma once
// Crystal charges and grants sent to the backend and not yet answered for good. Each is kept
// under the request id it was first sent with and is sent again with that id, so the backend
// counts it once however many tries it takes. A charge subtracts crystals for something the
// game gives only once the charge is confirmed (gold, a random box's unit); a grant adds a
// battle's crystals by buying its reward item for 0.
//
// Charges are also kept in a file of the data folder (KeepChargesIn), written whole on every
// change before anything is sent: a charge whose answer has not come when the game quits is
// still there at the next start, where the same account's lobby entry takes it back and sends
// it again under its id. The backend answers a charge it already made with its first answer,
// so the charge and what it buys go together, or neither. Main thread only.
#include <string>
#include <vector>

namespace pk::game {

// What a crystal charge pays for.
struct ChargeFor {
    enum class Kind { Gold, RandomBox };
    Kind kind = Kind::Gold;
    int gold = 0;       // the gold bought (Gold)
    std::string scene;  // where the box was bought: its reveal shows only there (RandomBox)
    bool operator==(const ChargeFor&) const = default;
};

struct PendingCharge {
    std::string account;  // the account charged
    std::string requestId;
    int price = 0;  // crystals
    ChargeFor buys;
    bool onItsWay = false;
    int tries = 0;  // sends so far
};

struct PendingGrant {
    std::string requestId;
    std::string productID;  // "crystalreward.N"
    int crystal = 0;
    bool onItsWay = false;
    int tries = 0;
};

class PendingPayments {
  public:
    // The file charges are kept in, and the account new charges are for.
    void KeepChargesIn(std::string path) { path_ = std::move(path); }
    void SetAccount(std::string account) { account_ = std::move(account); }
    // Takes back the account's charges that the file holds and this run does not (left by an
    // earlier run); the request ids of those taken.
    std::vector<std::string> TakeStoredCharges();

    // Each under a new request id.
    PendingCharge& AddCharge(int price, ChargeFor buys);
    PendingGrant& AddGrant(std::string productID, int crystal);
    // Null when there is none under that id (answered for good meanwhile).
    PendingCharge* charge(const std::string& requestId);
    PendingGrant* grant(const std::string& requestId);
    // Answered for good: forgotten.
    void Settle(const std::string& requestId);

    const std::vector<PendingCharge>& charges() const { return charges_; }
    const std::vector<PendingGrant>& grants() const { return grants_; }
    bool empty() const { return charges_.empty() && grants_.empty(); }
    // Some charge or grant is sent and not yet answered.
    bool onItsWay() const;
    // Some grant waits to be sent again.
    bool grantWaiting() const;

  private:
    // Writes the file: this run's charges and those of other accounts it held.
    void Store();
    // The file's charges; false when it cannot be read (then it is kept aside).
    bool Read(std::vector<PendingCharge>& out);

    std::string path_, account_;
    std::vector<PendingCharge> others_;  // of other accounts, from the file
    bool read_ = false;                  // the file was read
    std::vector<PendingCharge> charges_;
    std::vector<PendingGrant> grants_;
};

}  // namespace pk::game
