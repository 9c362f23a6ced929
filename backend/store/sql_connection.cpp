/*
 * Reads result cells strictly: Int goes through Text, so a NULL throws in both.
 */
#include "backend/store/sql_connection.h"

#include <charconv>

namespace pk::backend {

const std::string& SqlResult::Text(size_t row, size_t col) const {
    const auto& cell = rows_.at(row).at(col);
    if (!cell)
        throw SqlError(SqlError::Kind::Other, "unexpected NULL in column " + std::to_string(col));
    return *cell;
}

int64_t SqlResult::Int(size_t row, size_t col) const {
    const std::string& text = Text(row, col);
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: from_chars accepts "12x" as 12 and merely stops early, while an empty
    // cell sets ec.
    if (ec != std::errc() || end != text.data() + text.size()) {
        throw SqlError(SqlError::Kind::Other,
                       "column " + std::to_string(col) + " is not an integer");
    }
    return value;
}

}  // namespace pk::backend
