#include "game/data/refusal_text.h"

namespace pk::game {

const char* RefusalText(backend::ErrorCode code) {
    using backend::ErrorCode;
    switch (code) {
        case ErrorCode::InvalidParameters:
            return "잘못된 요청입니다.";
        case ErrorCode::NotAuthenticated:
            return "로그인이 만료되었습니다. 다시 로그인해 주세요.";
        case ErrorCode::NotAuthorized:
            return kInvalidAccessText;
        case ErrorCode::AccountNotFound:
            return "계정을 찾을 수 없습니다.";
        case ErrorCode::InvalidTitleId:
            return "이 서버에서는 이 게임을 할 수 없습니다.";
        case ErrorCode::InvalidAuthCode:
            return "Google 로그인이 만료되었습니다. 다시 로그인해 주세요.";
        case ErrorCode::FeatureDisabled:
            return "지금은 사용할 수 없는 기능입니다.";
        case ErrorCode::RequestTooLarge:
            return "요청이 너무 큽니다.";
        case ErrorCode::UnknownOperation:
            return "서버가 이 요청을 모릅니다. 게임을 업데이트해 주세요.";
        case ErrorCode::ItemNotFound:
            return "상품을 찾을 수 없습니다.";
        case ErrorCode::WrongPrice:
            return "상품 가격이 바뀌었습니다.";
        case ErrorCode::InsufficientFunds:
            return kNotEnoughCrystalsText;
        case ErrorCode::InvalidReceipt:
            return "구매 영수증을 확인할 수 없습니다.";
        case ErrorCode::DuplicatePurchase:
            return "이미 다른 계정에서 받은 구매입니다.";
        case ErrorCode::PurchaseNotCompleted:
            return "결제가 끝나지 않은 구매입니다.";
        case ErrorCode::ReceiptForAnotherApp:
            return "이 게임의 구매가 아닙니다.";
        case ErrorCode::BalanceLimitExceeded:
            return "보석을 더 가질 수 없습니다.";
        case ErrorCode::RewardTooSoon:
            // Final: the backend's budget of rewards is ahead of the play; it is not retried.
            return kRewardRefusedText;
        case ErrorCode::TooManyRequests:
            return "요청이 너무 많습니다. 잠시 후 다시 시도해 주세요.";
        case ErrorCode::NameNotAvailable:
            return kNameTakenText;
        case ErrorCode::ServiceUnavailable:
            return "서버가 바쁩니다. 잠시 후 다시 시도해 주세요.";
        case ErrorCode::ConnectionFailed:
            return "서버에 연결할 수 없습니다. 인터넷 연결을 확인해 주세요.";
        case ErrorCode::BadAnswer:
            return "서버의 응답을 읽을 수 없습니다.";
        case ErrorCode::LocalDataUnavailable:
            return kLocalDataText;
        case ErrorCode::InternalError:
            break;
    }
    return kErrorOccurredText;
}

// InvalidParameters here means an unusable name rather than a bad request; other codes, even a
// failed connection, read as an invalid access.
const char* DisplayNameRefusalText(backend::ErrorCode code) {
    switch (code) {
        case backend::ErrorCode::NameNotAvailable:
            return kNameTakenText;
        case backend::ErrorCode::InvalidParameters:
            return kNameInvalidText;
        default:
            return kInvalidAccessText;
    }
}

}  // namespace pk::game
