/*
 * Checks how adoptCurrentCulture converts a save's number and date texts when the current culture
 * differs from the one named under the store_culture key. Three tests run on a memory backend and
 * cover the conversion, a failed commit and the cases where nothing is converted. The
 * parameterised test takes a SQLite file from English to another culture and back, comparing both
 * the spelling and, through readRecord, the meaning. The parse helpers follow the culture set at
 * the moment of the call, so the order of culture switches and reads matters throughout.
 */
#include "engine/log.h"
#include "engine/store/save_store.h"
#include "engine/store/store_culture.h"
#include "engine/text/text.h"
#include "store_test_support.h"
#include "support/ScopedCulture.h"
#include "support/concat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace text = engine::text;
using engine::MemoryStoreBackend;
using engine::SaveStore;
using engine::StoreMap;
using engine::StoreValue;

// A fixed time makes the name of the kept copy predictable: it ends in 20251218-150405.
const engine::LocalDateTime kNow{2025, 12, 18, 15, 4, 5};

// Cuts at each separator and keeps empty fields, so "null||7" gives three fields and an empty
// record gives one empty field.
std::vector<std::string> split(const std::string& record, char separator) {
    std::vector<std::string> out;
    std::size_t begin = 0;
    for (std::size_t end; (end = record.find(separator, begin)) != std::string::npos;
         begin = end + 1) {
        out.push_back(record.substr(begin, end - begin));
    }
    out.push_back(record.substr(begin));
    return out;
}

// Keeps one entry per field, in order; a field that the current culture cannot parse becomes
// nullopt instead of being dropped.
std::vector<std::optional<double>> parsedFields(const std::string& record) {
    std::vector<std::optional<double>> out;
    for (const std::string& field : split(record, '/')) {
        out.push_back(text::parseDouble(field));
    }
    return out;
}

// What the game reads out of a record in the current culture, as the game
// reads it: dates whole, then '|' fields, then numbers between '/'.
std::string readRecord(const std::string& record) {
    // The prefix keeps a date from comparing equal to a time with the same number of seconds.
    auto stamp = [](const char* kind, const engine::LocalDateTime& t) {
        return std::string(kind) + std::to_string(t.toSeconds());
    };
    // Dates must be tried before any split: "12/18/2025" has slashes too and would otherwise come
    // out as the numbers 12, 18 and 2025.
    if (const auto time = text::parseDateTime(record)) {
        return stamp("time ", *time);
    }
    if (const auto day = text::parseDate(record)) {
        return stamp("date ", *day);
    }
    std::string out;
    if (record.find('|') != std::string::npos) {
        // A field cut at '|' holds no further '|', so the recursion goes one level deep.
        for (const std::string& field : split(record, '|')) {
            out += test::concat("[", readRecord(field), "]");
        }
        return out;
    }
    for (const std::optional<double>& number : parsedFields(record)) {
        // to_string prints six decimals, so 1.5E-05 becomes "0.000015". Fields that do not parse
        // all become the same dash, so differences between such texts show only when the texts
        // themselves are compared.
        out += number ? std::to_string(*number) + " " : "- ";
    }
    return out;
}

TEST(StoreCulture, APositionWrittenUnderEnglishReadsRightUnderGermanAfterTheRewrite) {
    engine::MemoryLogSink log;
    engine::ScopedLogSink scopedLog(log);
    ScopedCulture scope("en-US");
    // 1, 0.125 and -3.125 are exact in binary, so the parsed doubles can be compared for equality
    // below.
    const std::string position =
        text::formatFloat(1.f) + "/" + text::formatFloat(0.125f) + "/" + text::formatFloat(-3.125f);
    ASSERT_EQ(position, "1/0.125/-3.125");
    const StoreMap contents{{"PlayerPosition", StoreValue::ofText(position)},
                            {"store_culture", StoreValue::ofText("en-US")}};

    ScopedCulture::set("de-DE");
    // Without the rewrite German refuses the decimals instead of reading 125.
    EXPECT_EQ(parsedFields(position),
              (std::vector<std::optional<double>>{1.0, std::nullopt, std::nullopt}));

    auto backend = std::make_unique<MemoryStoreBackend>(contents);
    // Taken before the move, which hands over the pointer and not the object, so this still shows
    // what reached storage while the store lives.
    const MemoryStoreBackend& durable = *backend;
    SaveStore store(std::move(backend));
    const engine::CultureAdoption adoption = engine::adoptCurrentCulture(store, kNow);
    EXPECT_EQ(adoption.from, "en-US");
    EXPECT_EQ(adoption.to, "de-DE");
    // Only PlayerPosition counts; the new value of store_culture is not included in the number.
    EXPECT_EQ(adoption.rewritten, 1);
    EXPECT_TRUE(adoption.committed);
    EXPECT_EQ(store.getText("PlayerPosition"), "1/0,125/-3,125");
    EXPECT_EQ(parsedFields(store.getText("PlayerPosition")),
              (std::vector<std::optional<double>>{1.0, 0.125, -3.125}));
    // The record and the culture that reads it went out in one commit.
    EXPECT_EQ(durable.commitCount(), 1);
    EXPECT_EQ(durable.contents().at("store_culture"), StoreValue::ofText("de-DE"));
    EXPECT_EQ(durable.contents().at("PlayerPosition"), StoreValue::ofText("1/0,125/-3,125"));
    // A store without a file cannot keep a copy; that is said, and the rewrite still happens.
    EXPECT_FALSE(adoption.copy);
    EXPECT_TRUE(log.contains("no copy of the save"));
    EXPECT_TRUE(log.contains("rewrote 1 records from en-US to de-DE"));
}

TEST(StoreCulture, AFailedCommitLeavesStorageAsItWasAndTheRetryWritesAllOfIt) {
    engine::MemoryLogSink log;
    engine::ScopedLogSink scopedLog(log);
    ScopedCulture scope("de-DE");
    const StoreMap contents{{"handSlots_0", StoreValue::ofText("7/3/12.5")},
                            {"handSlots_1", StoreValue::ofText("2/1/0.5")},
                            {"store_culture", StoreValue::ofText("en-US")}};
    auto backend = std::make_unique<MemoryStoreBackend>(contents);
    MemoryStoreBackend& durable = *backend;
    // Set before the adoption, so that its commit is the one that fails.
    durable.setFailCommits(true);
    SaveStore store(std::move(backend));

    const engine::CultureAdoption adoption = engine::adoptCurrentCulture(store, kNow);
    EXPECT_FALSE(adoption.committed);
    EXPECT_EQ(store.getText("handSlots_0"), "7/3/12,5"); // the game plays on from memory
    // Storage still pairs English texts with the English key, so a restart at this point could
    // convert them again from the start.
    EXPECT_EQ(durable.contents(), contents);

    durable.setFailCommits(false);
    // A plain commit, without a second adoption: the changes must have stayed pending after the
    // failure. The count of 1 below shows that the failed attempt is not counted.
    ASSERT_TRUE(store.commit());
    EXPECT_EQ(durable.commitCount(), 1);
    EXPECT_EQ(durable.contents().at("handSlots_0"), StoreValue::ofText("7/3/12,5"));
    EXPECT_EQ(durable.contents().at("handSlots_1"), StoreValue::ofText("2/1/0,5"));
    EXPECT_EQ(durable.contents().at("store_culture"), StoreValue::ofText("de-DE"));
}

TEST(StoreCulture, OnlyAStoreInAnotherKnownCultureIsRewritten) {
    struct Case {
        const char* label;
        std::optional<StoreValue> named; // the store_culture value, if any
        // What getText finds under the key afterwards; nullopt means that it falls back to the
        // default given in the call.
        std::optional<std::string> namedAfter;
        int commits;
        bool error;
    };
    // A missing key or another spelling costs one commit, which writes the key as "de-DE" without
    // touching the records. An unknown name or a value of the wrong type stays as it is, with an
    // error logged.
    const Case cases[] = {
        // a new save, or one from before the key: taken as the current culture
        {"no key", std::nullopt, "de-DE", 1, false},
        {"same culture", StoreValue::ofText("de-DE"), "de-DE", 0, false},
        {"same culture, other spelling", StoreValue::ofText("de_DE"), "de-DE", 1, false},
        {"unknown culture", StoreValue::ofText("xx-!!"), "xx-!!", 0, true},
        {"not a text", StoreValue::ofInt(7), std::nullopt, 0, true},
    };
    ScopedCulture scope("de-DE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine::MemoryLogSink log;
        engine::ScopedLogSink scopedLog(log);
        // The decimals are in English form although the culture is German, so a conversion made by
        // mistake would show up in the text.
        StoreMap contents{{"PlayerPosition", StoreValue::ofText("1/0.125/-3.125")},
                          {"hp", StoreValue::ofInt(100)}};
        if (c.named) {
            contents.emplace("store_culture", *c.named);
        }
        auto backend = std::make_unique<MemoryStoreBackend>(contents);
        const MemoryStoreBackend& durable = *backend;
        SaveStore store(std::move(backend));

        const engine::CultureAdoption adoption = engine::adoptCurrentCulture(store, kNow);
        EXPECT_EQ(adoption.rewritten, 0);
        EXPECT_FALSE(adoption.copy);
        EXPECT_EQ(durable.commitCount(), c.commits);
        EXPECT_EQ(store.getText("PlayerPosition"), "1/0.125/-3.125");
        // With the integer 7 under the key, getText returns the default "none".
        EXPECT_EQ(store.getText("store_culture", "none"), c.namedAfter.value_or("none"));
        bool errors = false;
        for (const auto& line : log.lines) {
            errors = errors || line.level == engine::LogLevel::Error;
        }
        EXPECT_EQ(errors, c.error);
    }
}

// A record of each shape the game stores, as en-US, de-DE and sv-SE write it.
struct Record {
    const char* key;
    const char* english;
    const char* german;
    const char* swedish;
};
const Record kRecords[] = {
    {"handSlots_0", "7/3/12.5", "7/3/12,5", "7/3/12,5"},
    {"PlayerPosition", "-1.5/0.125/-3.125", "-1,5/0,125/-3,125", "\u22121,5/0,125/\u22123,125"},
    {"PlayerFacing", "1E+08/-1.5E-05/3.402823E+38/0", "1E+08/-1,5E-05/3,402823E+38/0",
     "1E+08/\u22121,5E\u221205/3,402823E+38/0"},
    {"Trade_0",
     "3|Leaf|0.5|-2.25|1E+08|12|null||7/3/12.5|1.5E-05|12/18/2025 3:04:05\u202FPM|-7|Big Leaf",
     "3|Leaf|0,5|-2,25|1E+08|12|null||7/3/12,5|1,5E-05|18.12.2025 15:04:05|-7|Big Leaf",
     "3|Leaf|0,5|\u22122,25|1E+08|12|null||7/3/12,5|1,5E\u221205|2025-12-18 15:04:05|\u22127|"
     "Big Leaf"},
    {"BoostEnds", "1/2/2025 11:59:59\u202FPM", "2.1.2025 23:59:59", "2025-01-02 23:59:59"},
    {"LastVisit", "12/18/2025", "12.18.2025", "12-18-2025"},
    {"Ids", "2147483647/-2147483648", "2147483647/-2147483648", "2147483647/\u22122147483648"},
    {"Debt", "-2147483648", "-2147483648", "\u22122147483648"},
    {"BigId", "12345678901", "12345678901", "12345678901"},
    {"PostBoxElement_0", "7/3/12", "7/3/12", "7/3/12"},
    {"Gift", "null", "null", "null"},
    {"Empty", "", "", ""},
    {"Name", "Queen of the Meadow", "Queen of the Meadow", "Queen of the Meadow"},
};

class StoreCultureRoundTrip : public ::testing::TestWithParam<const char*> {
protected:
    static const char* expected(const Record& r, std::string_view culture) {
        // Any culture other than German or Swedish gets the English text.
        return culture == "de-DE" ? r.german : culture == "sv-SE" ? r.swedish : r.english;
    }

    // The order of the members matters: m_file is built from m_dir, and m_scopedLog refers to
    // m_log, so it must be constructed after the log and destroyed before it.
    store_test::TempDir m_dir;
    fs::path m_file = m_dir.path() / "save.db";
    engine::MemoryLogSink m_log;
    engine::ScopedLogSink m_scopedLog{m_log};
};

TEST_P(StoreCultureRoundTrip, GivesBackEveryRecordAndKeepsTheOldSave) {
    const std::string other = GetParam();
    ScopedCulture scope("en-US");
    // No background checkpoint: the records stay in the log, which the copy
    // must hold too.
    const engine::SqliteStoreTuning logOnly{1 << 30, std::chrono::hours(1)};
    // Each call opens the same file anew, which lets the test act out a restart.
    auto open = [&] {
        return std::make_unique<SaveStore>(
            std::make_unique<engine::SqliteStoreBackend>(m_file, logOnly));
    };
    auto store = open();
    ASSERT_TRUE(store->openReport().ok);
    // Nothing to convert in a new save, but this records en-US as its culture; the later adoption
    // needs that as its starting point.
    EXPECT_EQ(engine::adoptCurrentCulture(*store, kNow).rewritten, 0);
    for (const Record& r : kRecords) {
        store->setText(r.key, r.english);
    }
    // Typed numbers are not culture text; the conversion must leave these two alone and not count
    // them.
    store->setInt("hp", -7);
    store->setFloat("speed", 0.125f);
    ASSERT_TRUE(store->commit());
    // Proves that the log file holds data at this point; otherwise the check of the copy would say
    // nothing about records still in the log.
    ASSERT_GT(fs::file_size(m_file.string() + "-wal"), 0u);

    ScopedCulture::set(other.c_str());
    std::map<std::string, std::string> readBefore;
    {
        // The meaning of the English texts has to be read under English. The inner scope ends
        // before the adoption, which must run under the other culture again.
        ScopedCulture english("en-US");
        for (const Record& r : kRecords) {
            readBefore[r.key] = readRecord(r.english);
        }
    }
    engine::CultureAdoption adoption = engine::adoptCurrentCulture(*store, kNow);
    EXPECT_EQ(adoption.from, "en-US");
    EXPECT_EQ(adoption.to, other);
    int changed = 0;
    for (const Record& r : kRecords) {
        SCOPED_TRACE(r.key);
        // Adds 1 when the spelling differs; std::string makes this compare contents, not pointers.
        // German changes six records, Swedish eight, as Ids and Debt gain the other minus sign.
        changed += std::string(r.english) != expected(r, other);
        EXPECT_EQ(store->getText(r.key), expected(r, other));
        EXPECT_EQ(readRecord(store->getText(r.key)), readBefore[r.key]);
    }
    EXPECT_EQ(adoption.rewritten, changed);
    EXPECT_EQ(store->getInt("hp"), -7);
    EXPECT_EQ(store->getFloat("speed"), 0.125f);
    EXPECT_TRUE(m_log.contains("rewrote " + std::to_string(changed) + " records from en-US to " +
                               other + "; the save as it was is kept as save.db.culture-en-US-" +
                               "20251218-150405"));

    // The copy is a database of its own, as the save was before the rewrite.
    ASSERT_TRUE(adoption.copy);
    EXPECT_EQ(*adoption.copy, m_dir.path() / "save.db.culture-en-US-20251218-150405");
    // Checked before Db opens the copy, since a connection to a database in WAL mode can create
    // this file itself.
    EXPECT_FALSE(fs::exists(adoption.copy->string() + "-wal"));
    {
        store_test::Db copy(*adoption.copy);
        for (const Record& r : kRecords) {
            EXPECT_EQ(
                copy.value("SELECT value FROM store WHERE key = '" + std::string(r.key) + "'"),
                r.english)
                << r.key;
        }
        EXPECT_EQ(copy.value("SELECT value FROM store WHERE key = 'store_culture'"), "en-US");
        // The three extra rows are hp, speed and store_culture, which makes 16 with the 13
        // records.
        EXPECT_EQ(copy.value("SELECT count(*) FROM store"),
                  std::to_string(std::size(kRecords) + 3));
    }

    // The new texts are what storage holds: a fresh start finds nothing to do.
    store.reset();
    store = open();
    adoption = engine::adoptCurrentCulture(*store, kNow);
    EXPECT_EQ(adoption.rewritten, 0);
    EXPECT_FALSE(adoption.copy);
    for (const Record& r : kRecords) {
        EXPECT_EQ(store->getText(r.key), expected(r, other)) << r.key;
    }

    // The way back must restore the English texts exactly and change the same number of records.
    ScopedCulture::set("en-US");
    adoption = engine::adoptCurrentCulture(*store, kNow);
    EXPECT_EQ(adoption.rewritten, changed);
    ASSERT_TRUE(adoption.copy);
    // The name carries the culture being left, so this copy does not replace the first one
    // although both use the same time.
    EXPECT_EQ(adoption.copy->filename(), "save.db.culture-" + other + "-20251218-150405");
    for (const Record& r : kRecords) {
        EXPECT_EQ(store->getText(r.key), r.english) << r.key;
    }
    EXPECT_TRUE(fs::exists(m_dir.path() / "save.db.culture-en-US-20251218-150405"));
}

INSTANTIATE_TEST_SUITE_P(Cultures, StoreCultureRoundTrip, ::testing::Values("de-DE", "sv-SE"),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "de-DE" becomes "deDE".
                             std::string name = info.param;
                             name.erase(name.find('-'), 1);
                             return name;
                         });

} // namespace
