#pragma once
// A new account's battle reward budget is empty and fills with time. A test that plays battles
// faster than real time gives the account, straight in its database, the time a person would
// have spent playing them.
#include <cstdint>
#include <string>

namespace pk::test {

// databaseUrl: "sqlite:PATH" or "postgresql://..." of the backend that holds the account.
void AgeAccount(const std::string& databaseUrl, const std::string& accountId, int64_t seconds);

}  // namespace pk::test
