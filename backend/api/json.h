#pragma once
// JSON forms of the backend's requests and answers. Reading checks every member's type, size
// and range and fails with ApiError(InvalidParameters) naming the member. A request with a
// member the server does not know is refused (a misspelt member would otherwise be dropped
// unnoticed); in answers unknown members are ignored, so a client keeps working with a newer
// server.
#include <cstdint>
#include <string>
#include <string_view>

#include "backend/api/error.h"
#include "backend/api/types.h"
#include "common/json_depth.h"

namespace pk::backend {

namespace limits {
inline constexpr size_t kIdentifierChars = 128;  // custom and device identifiers
inline constexpr size_t kAuthCodeChars = 2048;
inline constexpr size_t kTitleIdChars = 64;
inline constexpr size_t kNameChars = 64;           // object, statistic, title data and item names
inline constexpr size_t kDisplayNameBytes = 1024;  // before the display name rules apply
inline constexpr size_t kObjectBytes = 64 * 1024;  // one stored object, serialized
inline constexpr size_t kObjectsPerRequest = 32;
inline constexpr size_t kObjectsPerEntity = 32;
inline constexpr size_t kStatisticsPerRequest = 64;
inline constexpr size_t kStatisticsPerAccount = 64;
inline constexpr size_t kTitleDataKeys = 256;
inline constexpr size_t kTitleDataValueBytes = 1024 * 1024;
inline constexpr size_t kCatalogItems = 1000;
inline constexpr size_t kCurrenciesPerItem = 8;
inline constexpr size_t kReceiptBytes = 8 * 1024;
inline constexpr size_t kSignatureChars = 2048;
inline constexpr size_t kRequestIdMinChars = 16;  // enough randomness that ids never collide
inline constexpr size_t kRequestIdMaxChars = 64;
// Balances and amounts stay within the game's 32-bit counters.
inline constexpr int64_t kMaxAmount = INT32_MAX;
inline constexpr size_t kBodyBytes = 1024 * 1024;    // default request body limit
inline constexpr size_t kJsonDepth = kMaxJsonDepth;  // arrays and objects inside each other
}  // namespace limits

// Text checks shared with the service.
bool IsValidUtf8(std::string_view text);
size_t CodePointCount(std::string_view utf8);
// C0 controls, DEL and C1 controls (U+0080..U+009F).
bool HasControlCharacter(std::string_view utf8);
// Valid UTF-8, no control characters, minChars..maxChars code points; else ApiError naming
// `what`.
void CheckText(std::string_view what, std::string_view value, size_t minChars, size_t maxChars);
// The bytes with everything but printable ASCII as %XX (a '%' too), for messages and log lines
// that repeat what a client sent: never invalid UTF-8, never a control character.
std::string PrintableText(std::string_view bytes);
// One to eight characters A-Z and 0-9.
void CheckCurrencyCode(std::string_view what, std::string_view code);

// Parses a request or answer body: malformed JSON, nesting deeper than kJsonDepth or anything
// but an object fails.
Json ParseObject(std::string_view text);

#define PK_BACKEND_JSON(Type)       \
    Json ToJson(const Type& value); \
    void FromJson(const Json& j, Type& out);

PK_BACKEND_JSON(EntityKey)
PK_BACKEND_JSON(LoginWithCustomIdRequest)
PK_BACKEND_JSON(LoginWithDeviceIdRequest)
PK_BACKEND_JSON(LoginWithGamesAuthCodeRequest)
PK_BACKEND_JSON(LoginAnswer)
PK_BACKEND_JSON(UpdateDisplayNameRequest)
PK_BACKEND_JSON(UpdateDisplayNameAnswer)
PK_BACKEND_JSON(GetObjectsRequest)
PK_BACKEND_JSON(GetObjectsAnswer)
PK_BACKEND_JSON(SetObjectsRequest)
PK_BACKEND_JSON(SetObjectsAnswer)
PK_BACKEND_JSON(Statistic)
PK_BACKEND_JSON(GetStatisticsRequest)
PK_BACKEND_JSON(GetStatisticsAnswer)
PK_BACKEND_JSON(UpdateStatisticsRequest)
PK_BACKEND_JSON(UpdateStatisticsAnswer)
PK_BACKEND_JSON(GetInventoryRequest)
PK_BACKEND_JSON(GetInventoryAnswer)
PK_BACKEND_JSON(SubtractCurrencyRequest)
PK_BACKEND_JSON(SubtractCurrencyAnswer)
PK_BACKEND_JSON(GetTitleDataRequest)
PK_BACKEND_JSON(GetTitleDataAnswer)
PK_BACKEND_JSON(CatalogItem)
PK_BACKEND_JSON(GetCatalogRequest)
PK_BACKEND_JSON(GetCatalogAnswer)
PK_BACKEND_JSON(PurchaseItemRequest)
PK_BACKEND_JSON(PurchaseItemAnswer)
PK_BACKEND_JSON(ValidateReceiptRequest)
PK_BACKEND_JSON(ValidateReceiptAnswer)
PK_BACKEND_JSON(SetTitleDataRequest)
PK_BACKEND_JSON(SetCatalogRequest)
PK_BACKEND_JSON(GetPlayerRequest)
PK_BACKEND_JSON(PlayerInfo)
PK_BACKEND_JSON(GrantCurrencyRequest)
PK_BACKEND_JSON(GrantCurrencyAnswer)
PK_BACKEND_JSON(EmptyAnswer)
PK_BACKEND_JSON(Error)

#undef PK_BACKEND_JSON

template <class T>
T FromJsonAs(const Json& j) {
    T out;
    FromJson(j, out);
    return out;
}

// Body text to a checked value.
template <class T>
T ParseBody(std::string_view text) {
    return FromJsonAs<T>(ParseObject(text));
}

}  // namespace pk::backend
