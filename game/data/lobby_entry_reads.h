#pragma once
// The four reads of an entry into the lobby after a login (stored objects, gold, crystals,
// balance tables), counted down on the loading screen once each when it first succeeds.
// A read's answer belongs to the entry it was sent in: an answer of an older entry, or a
// second answer of a read already counted (a retry after a time-out, a store purchase's
// reload meanwhile), counts nothing. Main thread only.
#include <vector>

namespace pk::game {

class LobbyEntryReads {
  public:
    enum Read { kObjects, kGold, kCrystal, kTitle, kCount };

    // A new entry: all four reads are to come.
    void Begin();
    // The entry a read sent now belongs to: the one under way, else 0 (none).
    int entryOfNewRead() const { return entering_ ? entry_ : 0; }
    // An answer of that entry may still change the data (0: a read outside any entry).
    bool Current(int entry) const { return entry == 0 || entry == entry_; }
    // That read of that entry has already been counted.
    bool Counted(int entry, Read read) const { return entry != 0 && done_[read]; }
    // Counts the read of the entry under way; the entry ends once all four are in.
    void Succeeded(Read read);
    // The reads of the entry under way that have not succeeded (none outside an entry).
    std::vector<Read> Missing() const;

  private:
    bool entering_ = false;  // an entry's reads are under way
    int entry_ = 0;
    bool done_[kCount] = {};
};

}  // namespace pk::game
