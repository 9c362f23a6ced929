#pragma once
// Connections are opened on demand up to a limit and reused; a caller waits when all are in
// use. Broken connections are dropped instead of returned.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "backend/store/sql_connection.h"

namespace pk::backend {

class ConnectionPool {
  public:
    using Factory = std::function<std::unique_ptr<SqlConnection>()>;
    ConnectionPool(Factory factory, size_t maxConnections);

    class Lease {
      public:
        Lease(ConnectionPool& pool, std::unique_ptr<SqlConnection> conn)
            : pool_(&pool), conn_(std::move(conn)) {}
        Lease(Lease&&) = default;
        ~Lease() {
            if (conn_) pool_->Return(std::move(conn_));
        }
        SqlConnection* operator->() const { return conn_.get(); }
        SqlConnection& operator*() const { return *conn_; }

      private:
        ConnectionPool* pool_;
        std::unique_ptr<SqlConnection> conn_;
    };

    Lease Acquire();

    struct Use {
        size_t open = 0;   // connections made and not dropped
        size_t inUse = 0;  // of them, leased now
        size_t max = 0;
    };
    Use Usage();

  private:
    void Return(std::unique_ptr<SqlConnection> conn);

    Factory factory_;
    size_t max_;
    size_t open_ = 0;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
};

}  // namespace pk::backend
