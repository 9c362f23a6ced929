#pragma once
// What the player reads when the backend refuses or cannot be reached: a short Korean text
// chosen by the error's code. The backend's own English message stays for the log.
#include "backend/api/error.h"

namespace pk::game {

inline constexpr const char* kNameTakenText = "중복된 이름입니다.";
inline constexpr const char* kNameInvalidText = "사용 불가능한 이름입니다.";
inline constexpr const char* kInvalidAccessText = "잘못된 접근입니다.";
inline constexpr const char* kErrorOccurredText = "오류가 발생하였습니다";
inline constexpr const char* kNotEnoughCrystalsText = "보석이 부족합니다";
// Changes the backend had not confirmed at the last quit: sent now, or another device's won.
inline constexpr const char* kUnsavedSentText = "지난번에 저장하지 못한 내용을 서버에 저장합니다.";
inline constexpr const char* kOtherDeviceText =
    "다른 기기에서 저장한 내용이 있어 서버의 내용을 불러왔습니다.";
inline constexpr const char* kRewardRefusedText = "이번 전투의 보석 보상은 받을 수 없습니다.";
// The game's own data in the data folder cannot be opened (the login line adds the folder).
inline constexpr const char* kLocalDataText = "저장된 게임 데이터를 열 수 없습니다:";

// Any refusal: the login status line, reward and purchase messages.
const char* RefusalText(backend::ErrorCode code);
// A refused display name: taken, not usable, or anything else as an invalid access.
const char* DisplayNameRefusalText(backend::ErrorCode code);

}  // namespace pk::game
