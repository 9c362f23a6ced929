// pixelkeep-admin: the operator's command line, working on the database directly.
//   pixelkeep-admin --db sqlite:PATH migrate
//   pixelkeep-admin --db URL load-title-data content/title-data.json
//   pixelkeep-admin --db URL load-catalog content/catalog.json
//   pixelkeep-admin --db URL load-content content
//   pixelkeep-admin --db URL show-player ACCOUNT_ID
//   pixelkeep-admin --db URL grant ACCOUNT_ID GD 100
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "backend/api/json.h"
#include "backend/service/content.h"
#include "backend/service/service.h"
#include "backend/store/migrations.h"
#include "backend/store/store.h"

// The command line is parsed and the database setting checked before the database is opened, so a
// usage mistake touches no data. Returns 0 on success, 1 when the command fails and 2 when no
// database was named; a parsing error returns CLI11's own code.
int main(int argc, char** argv) {
    using namespace pk::backend;
    CLI::App app{"Pixel Keep backend operator tool"};
    // Exactly one subcommand must be given, so one branch of the chain below runs.
    app.require_subcommand(1);
    const char* envDb = std::getenv("PIXELKEEP_DB");
    // getenv gives null for an unset variable, and a std::string must not be built from null. The
    // variable is read before parsing, so --db replaces it.
    std::string db = envDb ? envDb : "";
    app.add_option("--db", db, "sqlite:PATH or postgresql://... (PIXELKEEP_DB)");

    auto* migrate =
        app.add_subcommand("migrate", "create the database or bring its schema up to date");
    // Shared by three subcommands, which works because only one is parsed per run. For
    // load-content it holds a folder, not a file.
    std::string file;
    auto* titleData =
        app.add_subcommand("load-title-data", "replace all title data from a JSON file");
    titleData->add_option("file", file, "JSON object of key -> text or JSON")->required();
    auto* catalog = app.add_subcommand("load-catalog", "replace the catalog from a JSON file");
    catalog->add_option("file", file, "{\"items\": [...]}")->required();
    auto* content = app.add_subcommand("load-content", "load title-data.json and catalog.json");
    content->add_option("folder", file, "the content folder")->required();
    std::string accountId;
    auto* show = app.add_subcommand("show-player", "print one player's account, balances and data");
    show->add_option("account", accountId, "account id")->required();
    std::string currency;
    int64_t amount = 0;
    auto* grant = app.add_subcommand("grant", "credit virtual currency to a player");
    grant->add_option("account", accountId, "account id")->required();
    grant->add_option("currency", currency, "currency code, e.g. GD")->required();
    grant->add_option("amount", amount, "amount to add")->required();
    // Returns from main for --help as well as for errors.
    CLI11_PARSE(app, argc, argv);

    // Checked here rather than marked required on the option, since PIXELKEEP_DB alone is enough.
    if (db.empty()) {
        std::fprintf(stderr, "pixelkeep-admin: --db sqlite:PATH or postgresql://... is needed\n");
        return 2;
    }
    try {
        // Opening migrates whichever subcommand was given, so the migrate branch has only the
        // version left to print. The service works on *store and is declared after it, so it is
        // destroyed first.
        auto store = OpenStore(db, 2);  // runs the migrations
        Service service(*store, Settings::FromEnvironment());
        // A CLI::App converts to true when it was parsed, so each test asks whether that
        // subcommand was the one given.
        if (*migrate) {
            std::printf("schema at version %d\n", LatestSchemaVersion());
        } else if (*titleData) {
            SetTitleDataRequest request = ReadTitleDataFile(file);
            service.SetTitleData(request);
            std::printf("title data: %zu keys loaded\n", request.data.size());
        } else if (*catalog) {
            SetCatalogRequest request = ReadCatalogFile(file);
            service.SetCatalog(request);
            std::printf("catalog: %zu items loaded\n", request.items.size());
        } else if (*content) {
            namespace fs = std::filesystem;
            int loaded = 0;
            // Either file may be absent. The title data is handed to the service before the
            // catalog file is read, so an error in the catalog comes after the title data call has
            // already been made.
            if (fs::path p = fs::path(file) / kTitleDataFile; fs::exists(p)) {
                service.SetTitleData(ReadTitleDataFile(p.string()));
                std::printf("loaded %s\n", p.c_str());
                ++loaded;
            }
            if (fs::path p = fs::path(file) / kCatalogFile; fs::exists(p)) {
                service.SetCatalog(ReadCatalogFile(p.string()));
                std::printf("loaded %s\n", p.c_str());
                ++loaded;
            }
            // A folder with neither file is most likely a mistyped path, so it counts as a failure
            // and not as an empty load.
            if (loaded == 0) {
                std::fprintf(stderr, "pixelkeep-admin: no %s or %s in %s\n", kTitleDataFile,
                             kCatalogFile, file.c_str());
                return 1;
            }
        } else if (*show) {
            std::printf("%s\n", ToJson(service.GetPlayer({accountId})).dump(2).c_str());
        } else if (*grant) {
            // The request is made by decoding JSON instead of filling its fields, so an error
            // raised by the decoder ends in the handlers below, as one from the service does.
            GrantCurrencyRequest request = FromJsonAs<GrantCurrencyRequest>(
                Json{{"accountId", accountId}, {"currency", currency}, {"amount", amount}});
            GrantCurrencyAnswer answer = service.GrantCurrency(request);
            // int64_t is not long long on every platform, and %lld needs exactly that type.
            std::printf("%s balance: %lld\n", answer.currency.c_str(),
                        static_cast<long long>(answer.balance));
        }
        return 0;
    } catch (const ApiError& e) {
        // Handlers are tried in order, so ApiError stands before the general one to have its
        // Report() printed.
        std::fprintf(stderr, "pixelkeep-admin: %s\n", e.ToError().Report().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pixelkeep-admin: %s\n", e.what());
    }
    // Both handlers end up here; a command that worked has returned 0 already.
    return 1;
}
