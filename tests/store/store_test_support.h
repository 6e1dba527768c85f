#pragma once
// Small helpers for the store tests: a temporary folder that removes itself
// and a bare SQLite connection for looking at the file from outside.
#include "engine/store/save_store.h"
#include "engine/store/sqlite_store_backend.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace store_test {

inline std::unique_ptr<engine::SaveStore> openStore(const std::filesystem::path& file,
                                                    engine::SqliteStoreTuning tuning = {}) {
    return std::make_unique<engine::SaveStore>(
        std::make_unique<engine::SqliteStoreBackend>(file, tuning));
}

class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        m_path =
            std::filesystem::temp_directory_path() /
            ("formicary-store-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A connection of its own, as a tool reading the save would have. It never
// checkpoints on close, so looking does not change what the next open finds.
class Db {
public:
    explicit Db(const std::filesystem::path& file) {
        const int rc = sqlite3_open_v2(file.c_str(), &m_db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(m_db);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_busy_timeout(m_db, 2000);
    }
    ~Db() { sqlite3_close_v2(m_db); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Runs SQL without results; returns the SQLite result code.
    int exec(const std::string& sql) {
        return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr);
    }

    // Every row of a query, each column as text ("NULL" for null).
    std::vector<std::vector<std::string>> rows(const std::string& sql) {
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(m_db);
            return out;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                row.push_back(
                    t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(st, c)))
                      : "NULL");
            }
            out.push_back(std::move(row));
        }
        EXPECT_EQ(rc, SQLITE_DONE) << sql << ": " << sqlite3_errmsg(m_db);
        sqlite3_finalize(st);
        return out;
    }

    std::optional<std::string> value(const std::string& sql) {
        auto r = rows(sql);
        if (r.empty() || r[0].empty()) {
            return std::nullopt;
        }
        return r[0][0];
    }

    sqlite3* get() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

} // namespace store_test
