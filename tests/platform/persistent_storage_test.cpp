#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/persistent_storage.h"

namespace pk::platform {
namespace {

// A copy that ends only when the test says so, as the browser's does in its own time.
struct ManualCopies {
    std::vector<std::function<void(bool)>> started;

    CopyingStorage::Copy copy() {
        return
            [this](std::function<void(bool)> finished) { started.push_back(std::move(finished)); };
    }
    void Finish(int index, bool ok) { started.at(index)(ok); }
};

// What each flush was told, by the order the flushes were asked.
struct Answers {
    std::vector<std::optional<bool>> kept;

    PersistentStorage::Done Next() {
        kept.emplace_back();
        return [this, i = kept.size() - 1](bool k) {
            ASSERT_FALSE(kept[i].has_value()) << "flush " << i << " answered twice";
            kept[i] = k;
        };
    }
};

TEST(CopyingStorage, FlushAskedDuringCopyWaitsForTheNextCopy) {
    ManualCopies copies;
    CopyingStorage storage(copies.copy());
    Answers answers;
    storage.Flush(answers.Next());
    ASSERT_EQ(copies.started.size(), 1u);
    // Written after the first copy began: that copy may not hold them.
    storage.Flush(answers.Next());
    storage.Flush(answers.Next());
    EXPECT_EQ(copies.started.size(), 1u) << "one copy at a time";

    copies.Finish(0, true);
    EXPECT_EQ(answers.kept[0], std::optional<bool>(true));
    EXPECT_FALSE(answers.kept[1].has_value());
    EXPECT_FALSE(answers.kept[2].has_value());
    ASSERT_EQ(copies.started.size(), 2u) << "the waiting flushes start one more copy";
    EXPECT_TRUE(storage.copying());

    copies.Finish(1, true);
    EXPECT_EQ(answers.kept[1], std::optional<bool>(true));
    EXPECT_EQ(answers.kept[2], std::optional<bool>(true));
    EXPECT_EQ(copies.started.size(), 2u);
    EXPECT_FALSE(storage.copying());
}

TEST(CopyingStorage, FailedCopyIsToldOnlyToTheFlushesItAnswers) {
    ManualCopies copies;
    CopyingStorage storage(copies.copy());
    Answers answers;
    storage.Flush(answers.Next());
    storage.Flush(answers.Next());
    copies.Finish(0, false);
    EXPECT_EQ(answers.kept[0], std::optional<bool>(false));
    EXPECT_FALSE(answers.kept[1].has_value());
    copies.Finish(1, true);
    EXPECT_EQ(answers.kept[1], std::optional<bool>(true));
}

TEST(CopyingStorage, FlushAskedFromAnAnswerStartsItsOwnCopy) {
    ManualCopies copies;
    CopyingStorage storage(copies.copy());
    Answers answers;
    auto second = answers.Next();
    storage.Flush([&](bool kept) {
        EXPECT_TRUE(kept);
        storage.Flush(second);  // a save that follows the first one's confirmation
    });
    copies.Finish(0, true);
    ASSERT_EQ(copies.started.size(), 2u);
    EXPECT_FALSE(answers.kept[0].has_value());
    copies.Finish(1, true);
    EXPECT_EQ(answers.kept[0], std::optional<bool>(true));
}

TEST(CopyingStorage, CopyEndingAfterTheStorageIsGoneAnswersNobody) {
    ManualCopies copies;
    Answers answers;
    {
        CopyingStorage storage(copies.copy());
        storage.Flush(answers.Next());
    }
    copies.Finish(0, true);
    EXPECT_FALSE(answers.kept[0].has_value());
}

TEST(DataFolderStorage, DesktopFilesAreKeptOnceWritten) {
    auto storage = MakeDataFolderStorage();
    Answers answers;
    storage->Flush(answers.Next());
    EXPECT_EQ(answers.kept[0], std::optional<bool>(true));
}

TEST(HeldStorage, AnswersOnlyWhenCompleted) {
    HeldStorage storage;
    Answers answers;
    storage.Flush(answers.Next());
    storage.Flush(answers.Next());
    EXPECT_FALSE(answers.kept[0].has_value());
    EXPECT_EQ(storage.Complete(false), 2);
    EXPECT_EQ(answers.kept[0], std::optional<bool>(false));
    EXPECT_EQ(answers.kept[1], std::optional<bool>(false));
    EXPECT_EQ(storage.held(), 0);
}

}  // namespace
}  // namespace pk::platform
