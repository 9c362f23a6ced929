#pragma once
// The custom identifier of the desktop login. The development account identifier, when set
// (environment PIXELKEEP_ACCOUNT or --account), is used as it is; it is a secret of whoever
// runs the game and is never shown or logged. Without it each installation makes its own
// identifier once and keeps it in the data folder, so that it keeps its account across runs.
//
// A lost or damaged identifier file would silently mean a new, empty account, so it never
// does: the first press only explains (a status line for the player) and the file stays as it
// is; only a second press makes a new identifier, moving a damaged file aside to
// "<file>.damaged".
#include <string>

namespace pk::game {

class DevelopmentAccount {
  public:
    static constexpr const char* kEnvironmentName = "PIXELKEEP_ACCOUNT";
    static constexpr const char* kFileName = "account-id";

    std::string setting;   // the development account identifier; empty: per installation
    std::string filePath;  // where the installation's identifier is kept

    static constexpr const char* kMissingText =
        "계정 파일을 찾을 수 없습니다. 한 번 더 누르면 새 계정으로 시작합니다.";
    static constexpr const char* kDamagedText =
        "계정 파일이 손상되었습니다. 한 번 더 누르면 새 계정으로 시작하고 손상된 파일은 "
        "보관합니다.";
    static constexpr const char* kWriteFailedText = "계정 파일을 저장할 수 없습니다.";

    struct Answer {
        std::string id;      // the identifier to log in with; empty: do not log in
        std::string status;  // for the status line when id is empty
    };
    // loggedInBefore: this installation has logged in before, so a missing file was lost.
    Answer Next(bool loggedInBefore);

  private:
    bool confirmNew_ = false;
};

}  // namespace pk::game
