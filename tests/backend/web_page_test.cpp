// pixelkeep-server --web DIR: the built page served beside the API on one origin, with the
// headers the page's cross-origin isolation needs, and nothing served from outside the folder.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "backend/api/operations.h"
#include "backend/store/random_id.h"
#include "tests/backend/backend_fixture.h"

namespace pk::backend::test {
namespace {

namespace fs = std::filesystem;

struct RawAnswer {
    std::string head, body;
    int status() const { return head.size() > 12 ? std::stoi(head.substr(9, 3)) : 0; }
    std::string Header(const std::string& name) const {
        size_t at = head.find("\r\n" + name + ": ");
        if (at == std::string::npos) return "";
        at += name.size() + 4;
        return head.substr(at, head.find("\r\n", at) - at);
    }
};

class WebPageTest : public BackendTest {
  protected:
    void SetUp() override {
        base_ = fs::temp_directory_path() / ("pk-web-" + RandomHex(6));
        page_ = base_ / "page";
        fs::create_directories(page_ / "assets");
        fs::create_directories(page_ / ".hidden");
        Write(page_ / "index.html", "<!doctype html><title>Pixel Keep</title>");
        Write(page_ / "pixelkeep.js", "console.log('keep')");
        Write(page_ / "pixelkeep.wasm", std::string("\0asm\1\0\0\0", 8));
        Write(page_ / "pixelkeep.data", std::string(70000, '\x7f'));
        Write(page_ / "assets" / "a b.png", "png");
        Write(page_ / ".hidden" / "x.txt", "kept from view");
        Write(page_ / ".env", "kept from view");
        Write(base_ / "secret.txt", "outside the page");
        fs::create_symlink(base_ / "secret.txt", page_ / "link-out.txt");
        fs::create_symlink(page_ / "pixelkeep.js", page_ / "link-in.js");
        BackendTest::SetUp();
        serverOptions_.webRoot = page_.string();
        StartBackend();
    }
    void TearDown() override {
        BackendTest::TearDown();
        fs::remove_all(base_);
    }
    static void Write(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    RawAnswer Get(const std::string& target, const std::string& method = "GET") {
        RawConnection c(port_);
        c.Send(method + " " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        std::string reply = c.ReadUntilClosed(10);
        size_t end = reply.find("\r\n\r\n");
        if (end == std::string::npos) return {reply, ""};
        return {reply.substr(0, end + 2), reply.substr(end + 4)};
    }

    fs::path base_, page_;
};
INSTANTIATE_TEST_SUITE_P(Databases, WebPageTest, ::testing::Values("sqlite"),
                         [](const auto& info) { return info.param; });

TEST_P(WebPageTest, ThePageFilesAreServedWithTheirTypesAndIsolationHeaders) {
    struct Case {
        const char* target;
        const char* type;
        std::string body;
    };
    const Case cases[] = {
        {"/", "text/html; charset=utf-8", "<!doctype html><title>Pixel Keep</title>"},
        {"/index.html", "text/html; charset=utf-8", "<!doctype html><title>Pixel Keep</title>"},
        {"/pixelkeep.js?v=3", "text/javascript; charset=utf-8", "console.log('keep')"},
        {"/pixelkeep.wasm", "application/wasm", std::string("\0asm\1\0\0\0", 8)},
        {"/pixelkeep.data", "application/octet-stream", std::string(70000, '\x7f')},
        {"/assets/a%20b.png", "image/png", "png"},
        {"/link-in.js", "text/javascript; charset=utf-8", "console.log('keep')"},
        {"/web-config.json", "application/json", R"({"server":true})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        RawAnswer a = Get(c.target);
        ASSERT_EQ(a.status(), 200) << a.head;
        EXPECT_EQ(a.Header("Content-Type"), c.type);
        EXPECT_EQ(a.body, c.body);
        EXPECT_EQ(a.Header("Cross-Origin-Opener-Policy"), "same-origin");
        EXPECT_EQ(a.Header("Cross-Origin-Embedder-Policy"), "require-corp");
    }
    EXPECT_EQ(Json::parse(Get("/web-config.json").body)["server"], true);
}

TEST_P(WebPageTest, NothingOutsideTheFolderNorAListingIsServed) {
    const char* targets[] = {
        "/../secret.txt",
        "/assets/../../secret.txt",
        "/%2e%2e/secret.txt",
        "/assets/%2e%2e%2f%2e%2e%2fsecret.txt",
        "/..%2fsecret.txt",
        "/..%5csecret.txt",
        "/link-out.txt",
        "/assets/",
        "/assets",
        "//etc/passwd",
        "/.env",
        "/.hidden/x.txt",
        "/pixelkeep.js%00.html",
        "/missing.js",
        "/%zz",
    };
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        RawAnswer a = Get(target);
        EXPECT_EQ(a.status(), 404) << a.head << a.body;
        EXPECT_EQ(a.body.find("outside the page"), std::string::npos);
        EXPECT_EQ(a.body.find("kept from view"), std::string::npos);
        EXPECT_EQ(a.body.find("a b.png"), std::string::npos) << "no listing";
    }
}

TEST_P(WebPageTest, TheApiStaysAsItIsBesideThePage) {
    LoginAnswer a = Login("browser-player");
    EXPECT_EQ(Balance(a.sessionToken), 50);
    RawAnswer health = Get(std::string(op::kHealth));
    EXPECT_EQ(health.status(), 200);
    EXPECT_EQ(Json::parse(health.body)["status"], "ok");
    // Operation paths are never looked for in the folder.
    RawAnswer get = Get(std::string(op::kGetInventory));
    EXPECT_EQ(get.status(), 405);
    EXPECT_EQ(Get("/v1/").status(), 404);
    // The page is read only.
    RawAnswer put = Get("/index.html", "PUT");
    EXPECT_EQ(put.status(), 405);
    EXPECT_EQ(put.Header("Allow"), "GET");
}

}  // namespace
}  // namespace pk::backend::test
