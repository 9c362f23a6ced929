#include "game/data/lobby_entry_reads.h"

#include <algorithm>

namespace pk::game {

void LobbyEntryReads::Begin() {
    ++entry_;
    entering_ = true;
    std::fill(std::begin(done_), std::end(done_), false);
}

void LobbyEntryReads::Succeeded(Read read) {
    done_[read] = true;
    if (std::all_of(std::begin(done_), std::end(done_), [](bool done) { return done; }))
        entering_ = false;
}

std::vector<LobbyEntryReads::Read> LobbyEntryReads::Missing() const {
    std::vector<Read> missing;
    if (!entering_) return missing;
    for (int read = 0; read < kCount; ++read)
        if (!done_[read]) missing.push_back(Read(read));
    return missing;
}

}  // namespace pk::game
