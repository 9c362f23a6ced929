#pragma once
// The backend's operations: one HTTP POST path each, shared by the client and the server.
// Player calls carry the session token in kSessionHeader; operator calls carry the operator key
// in kOperatorHeader.
#include <cstdint>
#include <string>
#include <string_view>

namespace pk::backend {

// One call's outcome on the wire: the HTTP status and the body, the answer on 200 and
// {code, name, message} otherwise.
struct Reply {
    int status = 200;
    std::string body;
    int64_t delayMs = 0;  // how long a server holds the answer back before sending it
    bool ok() const { return status == 200; }
};

}  // namespace pk::backend

namespace pk::backend::op {

inline constexpr std::string_view kSessionHeader = "X-Session-Token";
inline constexpr std::string_view kOperatorHeader = "X-Operator-Key";

inline constexpr std::string_view kLoginWithCustomId = "/v1/LoginWithCustomId";
inline constexpr std::string_view kLoginWithDeviceId = "/v1/LoginWithDeviceId";
inline constexpr std::string_view kLoginWithGamesAuthCode = "/v1/LoginWithGamesAuthCode";
inline constexpr std::string_view kUpdateDisplayName = "/v1/UpdateDisplayName";
inline constexpr std::string_view kGetObjects = "/v1/GetObjects";
inline constexpr std::string_view kSetObjects = "/v1/SetObjects";
inline constexpr std::string_view kGetStatistics = "/v1/GetStatistics";
inline constexpr std::string_view kUpdateStatistics = "/v1/UpdateStatistics";
inline constexpr std::string_view kGetInventory = "/v1/GetInventory";
inline constexpr std::string_view kSubtractCurrency = "/v1/SubtractCurrency";
inline constexpr std::string_view kGetTitleData = "/v1/GetTitleData";
inline constexpr std::string_view kGetCatalog = "/v1/GetCatalog";
inline constexpr std::string_view kPurchaseItem = "/v1/PurchaseItem";
inline constexpr std::string_view kValidateReceipt = "/v1/ValidateReceipt";

inline constexpr std::string_view kAdminSetTitleData = "/admin/SetTitleData";
inline constexpr std::string_view kAdminSetCatalog = "/admin/SetCatalog";
inline constexpr std::string_view kAdminGetPlayer = "/admin/GetPlayer";
inline constexpr std::string_view kAdminGrantCurrency = "/admin/GrantCurrency";

inline constexpr std::string_view kHealth = "/health";

}  // namespace pk::backend::op
