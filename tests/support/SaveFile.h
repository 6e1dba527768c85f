#pragma once
// Reading a save file the way a tool would, apart from the game's own store.
#include <filesystem>
#include <optional>
#include <sqlite3.h>
#include <string>

// A text value as the save file holds it, committed; nullopt when absent.
inline std::optional<std::string> committedText(const std::filesystem::path& db,
                                                const std::string& key) {
    sqlite3* h = nullptr;
    std::optional<std::string> value;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT value FROM store WHERE key = ?", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (st && sqlite3_step(st) == SQLITE_ROW) {
            value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return value;
}
