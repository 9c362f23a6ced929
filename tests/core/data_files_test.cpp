// Hostile things at the paths of the data folder's small files, as a player, a crash or another
// program may leave them: a folder, a link to /dev/zero, a pipe, a huge sparse file, garbage,
// a file the player may not read. Each reader of those files (preferences, the test store's
// pending purchases, the account file, the log) goes on at once, keeps the thing aside as it
// was and writes its own file anew, never over it. Each case runs in a child process as a
// player who is not root, within a memory limit and an alarm: reading /dev/zero or the huge
// file whole, or waiting on the pipe, fails the case instead of the machine.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "common/secure_random.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/small_file.h"
#include "engine/platform/installation_id.h"
#include "engine/platform/receipt_signing.h"
#include "engine/platform/test_store.h"
#include "tests/support/child_process.h"

namespace pk {
namespace {

namespace fs = std::filesystem;

constexpr uintmax_t kHugeBytes = uintmax_t(2) << 30;
const std::string kGarbage = std::string("\x89PNG\r\n\x1a\n\0\0{[\"", 14) + "not ours";
const std::string kSecret = "[\"the player's own words\"]";

enum class Hostile { Folder, DevZero, Pipe, Huge, Garbage, Unreadable };

const char* Name(Hostile h) {
    switch (h) {
        case Hostile::Folder:
            return "a folder";
        case Hostile::DevZero:
            return "a link to /dev/zero";
        case Hostile::Pipe:
            return "a pipe";
        case Hostile::Huge:
            return "a 2 GB sparse file";
        case Hostile::Garbage:
            return "garbage";
        case Hostile::Unreadable:
            return "a file the player may not read";
    }
    return "?";
}

// The test's own look at a file: only a regular one, so that a pipe left there cannot stall it.
std::string Read(const fs::path& file) {
    if (!fs::is_regular_file(fs::symlink_status(file))) return "(not a regular file)";
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Folder {
  public:
    Folder() : path_(fs::temp_directory_path() / ("pk-data-files-" + SecureRandomHex(6))) {
        fs::create_directories(path_);
        // The child plays as another user, who must be able to work in it.
        fs::permissions(path_, fs::perms::all);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }

  private:
    fs::path path_;
};

void Make(Hostile h, const fs::path& at) {
    switch (h) {
        case Hostile::Folder:
            fs::create_directories(at);
            std::ofstream(at / "inside") << "kept";
            break;
        case Hostile::DevZero:
            fs::create_symlink("/dev/zero", at);
            break;
        case Hostile::Pipe:
            ASSERT_EQ(mkfifo(at.c_str(), 0666), 0);
            break;
        case Hostile::Huge:
            std::ofstream(at) << kSecret;
            fs::resize_file(at, kHugeBytes);
            break;
        case Hostile::Garbage:
            std::ofstream(at, std::ios::binary) << kGarbage;
            break;
        case Hostile::Unreadable:
            std::ofstream(at) << kSecret;
            fs::permissions(at, fs::perms::owner_write, fs::perm_options::replace);
            break;
    }
}

// Whether what is at `at` is the thing Make(h) left, untouched.
::testing::AssertionResult IsAsMade(Hostile h, const fs::path& at) {
    fs::file_status s = fs::symlink_status(at);
    bool same = false;
    switch (h) {
        case Hostile::Folder:
            same = fs::is_directory(s) && Read(at / "inside") == "kept";
            break;
        case Hostile::DevZero:
            same = fs::is_symlink(s) && fs::read_symlink(at) == "/dev/zero";
            break;
        case Hostile::Pipe:
            same = fs::is_fifo(s);
            break;
        case Hostile::Huge:
            same = fs::is_regular_file(s) && fs::file_size(at) == kHugeBytes;
            break;
        case Hostile::Garbage:
            same = fs::is_regular_file(s) && Read(at) == kGarbage;
            break;
        case Hostile::Unreadable:
            same = fs::is_regular_file(s) && fs::file_size(at) == kSecret.size();
            break;
    }
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << at << " is not " << Name(h) << " as it was made";
}

// Runs body as a player in a child: true when it returned true within the limits.
bool AsPlayer(const std::function<bool()>& body) {
    return test::InChild(
        [&] {
            alarm(20);  // a reader waiting on the pipe ends here
            return body();
        },
        test::kChildMemoryLimit);
}

TEST(SmallFile, OnlyASmallRegularFileIsReadAndEveryOtherThingIsAValue) {
    Folder folder;
    std::ofstream(folder / "small") << "{\"BGM\": 1}";
    fs::create_symlink("/proc/self/mem", folder / "io-error");  // a regular file read() refuses
    struct Case {
        const char* what;
        fs::path path;
        SmallFile::Status status;
        std::string body, problem;
    } cases[] = {
        {"a small file", folder / "small", SmallFile::Status::Read, "{\"BGM\": 1}", ""},
        {"nothing", folder / "missing", SmallFile::Status::Missing, "", ""},
        {"a dangling link", folder / "dangling", SmallFile::Status::Missing, "", ""},
        {"a folder", folder / "folder", SmallFile::Status::Unreadable, "", "is not a file"},
        {"a link to /dev/zero", folder / "zero", SmallFile::Status::Unreadable, "",
         "is not a file"},
        {"a pipe", folder / "pipe", SmallFile::Status::Unreadable, "", "is not a file"},
        {"a huge file", folder / "huge", SmallFile::Status::Unreadable, "",
         "is larger than 4096 bytes"},
        {"a file read() refuses", folder / "io-error", SmallFile::Status::Unreadable, "",
         "cannot be read (Input/output error)"},
        {"a path through a file", folder / "small" / "below", SmallFile::Status::Missing, "", ""},
    };
    fs::create_symlink(folder / "gone", folder / "dangling");
    Make(Hostile::Folder, folder / "folder");
    Make(Hostile::DevZero, folder / "zero");
    Make(Hostile::Pipe, folder / "pipe");
    Make(Hostile::Huge, folder / "huge");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallFile file = ReadSmallFile(c.path.string(), 4096);
        EXPECT_EQ(file.status, c.status);
        EXPECT_EQ(file.body, c.body);
        EXPECT_EQ(file.problem, c.problem);
    }
    // Just at the cap is read; a byte more is not.
    std::ofstream(folder / "cap") << std::string(4096, 'x');
    EXPECT_EQ(ReadSmallFile((folder / "cap").string(), 4096).body.size(), 4096u);
    EXPECT_EQ(ReadSmallFile((folder / "cap").string(), 4095).status, SmallFile::Status::Unreadable);
}

// One reader of the data folder: what it does with the file at path, in the child.
struct Reader {
    const char* name;
    std::vector<Hostile> hostile;  // what it meets
    Hostile unusable;              // one of them, for the case where it cannot be moved aside
    std::function<bool(const std::string& path)> use;
    // What a working file of its own at path holds afterwards.
    std::function<bool(const std::string& body)> written;
};

class ListenerThatBuys : public platform::StoreListener {
  public:
    void OnInitialized(platform::StoreController& c) override { controller = &c; }
    void OnInitializeFailed(platform::InitializationFailureReason) override {}
    platform::PurchaseProcessingResult ProcessPurchase(const platform::PurchaseEvent&) override {
        return platform::PurchaseProcessingResult::Pending;  // left pending: it goes in the file
    }
    void OnPurchaseFailed(const platform::Product&, platform::PurchaseFailureReason) override {}
    platform::StoreController* controller = nullptr;
};

const platform::RsaKeyPair& TestStoreKey() {
    static const platform::RsaKeyPair keys = platform::GenerateRsaKeyPair();
    return keys;
}

std::vector<Reader> Readers() {
    const std::vector<Hostile> all = {Hostile::Folder, Hostile::DevZero, Hostile::Pipe,
                                      Hostile::Huge,   Hostile::Garbage, Hostile::Unreadable};
    TestStoreKey();  // made once, before the children
    return {
        {"preferences", all, Hostile::Garbage,
         [](const std::string& path) {
             Prefs prefs(path);
             if (prefs.GetInt("BGM", 7) != 7) return false;  // the defaults
             prefs.SetInt("BGM", 0);
             prefs.Flush();
             return true;
         },
         [](const std::string& body) { return body.find("\"BGM\": 0") != std::string::npos; }},
        {"test store purchases", all, Hostile::Garbage,
         [](const std::string& path) {
             platform::TestStore::Options options;
             options.signingKeyPem = TestStoreKey().privateKeyPem;
             options.products = {{"crystal.100", "보석 100개", "1200", "KRW", "₩1,200"}};
             options.pendingPath = path;
             platform::TestStore store(options);
             ListenerThatBuys listener;
             store.Initialize(listener, {{"crystal.100"}});
             if (!listener.controller || !store.pendingPurchases().empty()) return false;
             listener.controller->InitiatePurchase("crystal.100");
             return store.AnswerPurchase(true) && store.pendingPurchases().size() == 1;
         },
         [](const std::string& body) {
             return body.rfind("[{\"productId\":\"crystal.100\"", 0) == 0;
         }},
        {"account file", all, Hostile::Garbage,
         [](const std::string& path) {
             platform::InstallationIdFile found = platform::ReadInstallationId(path);
             std::string id, error;
             return found.state == platform::InstallationIdFile::State::Damaged &&
                    !found.reason.empty() && platform::CreateInstallationId(path, id, error);
         },
         [](const std::string& body) { return body.size() == 33 && body.back() == '\n'; }},
        // The log only appends: a file of any content is a log; the rest is not.
        {"log",
         {Hostile::Folder, Hostile::DevZero, Hostile::Pipe},
         Hostile::Pipe,
         [](const std::string& path) {
             log::SetFile(path);
             log::Info("after the start");
             log::SetFile("");
             return true;
         },
         [](const std::string& body) {
             return body.find("info: after the start\n") != std::string::npos;
         }},
    };
}

TEST(DataFolderFiles, EachReaderKeepsAHostileThingAsideAndWritesItsOwnFileAnew) {
    for (const Reader& reader : Readers()) {
        for (Hostile h : reader.hostile) {
            SCOPED_TRACE(std::string(reader.name) + " meets " + Name(h));
            Folder folder;
            fs::path path = folder / "file";
            Make(h, path);
            if (!AsPlayer([&] { return reader.use(path.string()); })) {
                ADD_FAILURE() << "the reader failed, threw, stalled or took too much memory";
                continue;
            }
            EXPECT_TRUE(IsAsMade(h, folder / "file.damaged"));
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
            EXPECT_TRUE(reader.written(Read(path))) << Read(path);
        }
    }
}

TEST(DataFolderFiles, AThingThatCannotBeMovedAsideIsNeverWrittenOver) {
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        Folder folder;
        fs::path path = folder / "file";
        Make(reader.unusable, path);
        // Every name a damaged file could be kept as is taken by a folder that is not empty.
        for (int n = 1; n <= 10; ++n) {
            fs::path taken = folder / ("file.damaged" + (n == 1 ? "" : "." + std::to_string(n)));
            fs::create_directories(taken / "older");
        }
        AsPlayer([&] { return reader.use(path.string()); });
        EXPECT_TRUE(IsAsMade(reader.unusable, path));
    }
}

}  // namespace
}  // namespace pk
