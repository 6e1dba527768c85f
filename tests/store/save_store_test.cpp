/*
 * Exercises SaveStore, a map of int, float and text values in front of a backend, and the Stored*
 * properties that read and write through it, with no save file involved. Setters change the map at
 * once; commit() then hands the backend the changes gathered since the last commit that went
 * through. The commit tests keep a reference to the MemoryStoreBackend to see what arrived there.
 * Log output is routed into a MemoryLogSink, so the warnings and errors are checked along with the
 * values.
 */
#include "engine/log.h"
#include "engine/store/save_store.h"
#include "engine/store/stored.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

using engine::MemoryStoreBackend;
using engine::SaveStore;
using engine::StoreValue;

TEST(SaveStore, AbsentKeysReadAsDefaultsAndDeletingThemDoesNothing) {
    SaveStore store;
    EXPECT_EQ(store.getInt("hp"), 0);
    EXPECT_EQ(store.getInt("hp", 7), 7);
    EXPECT_EQ(store.getFloat("speed", 2.5f), 2.5f);
    EXPECT_EQ(store.getText("name", "ant"), "ant");
    EXPECT_FALSE(store.hasKey("hp"));

    // Deleting an unknown key must not be recorded as a change, or hasPendingChanges() below would
    // be true with nothing to save.
    store.deleteKey("hp");
    EXPECT_FALSE(store.hasKey("hp"));
    EXPECT_EQ(store.size(), 0u);
    EXPECT_FALSE(store.hasPendingChanges());
}

// Each kind written over each kind: the last set wins and the earlier kind
// reads as its default.
TEST(SaveStore, SetReplacesAnEarlierValueOfAnyKind) {
    struct Kind {
        const char* name;
        std::function<void(SaveStore&)> set;
        // True only if the store yields what set wrote. The default given to the getter differs
        // from that value, so a missing key or one of another kind gives false: for the int entry,
        // -1 comes back instead of 42.
        std::function<bool(const SaveStore&)> readsSetValue;
    };
    const Kind kinds[] = {
        {"int", [](SaveStore& s) { s.setInt("k", 42); },
         [](const SaveStore& s) { return s.getInt("k", -1) == 42; }},
        {"float", [](SaveStore& s) { s.setFloat("k", 1.25f); },
         [](const SaveStore& s) { return s.getFloat("k", -1.f) == 1.25f; }},
        {"text", [](SaveStore& s) { s.setText("k", "leaf"); },
         [](const SaveStore& s) { return s.getText("k", "none") == "leaf"; }},
    };
    // The mismatched reads in the loop cause warnings; the sink keeps them out of the normal log.
    engine::MemoryLogSink sink;
    engine::ScopedLogSink scoped(sink);
    for (const Kind& first : kinds) {
        for (const Kind& second : kinds) {
            SCOPED_TRACE(std::string(first.name) + " then " + second.name);
            SaveStore store;
            first.set(store);
            second.set(store);
            EXPECT_TRUE(second.readsSetValue(store));
            // Where both are the same entry the first read rightly succeeds, so there is nothing
            // to check.
            if (&first != &second) {
                EXPECT_FALSE(first.readsSetValue(store));
            }
            // One key holds one value whatever its kind; a map per kind would count two here.
            EXPECT_EQ(store.size(), 1u);
        }
    }
}

TEST(SaveStore, WrongKindReadGivesTheDefaultAndWarnsOncePerKey) {
    engine::MemoryLogSink sink;
    engine::ScopedLogSink scoped(sink);
    SaveStore store;
    store.setText("name", "worker");
    store.setInt("hp", 10);

    // Nine mismatched reads give two warnings. The limit is per key and not per kind asked for:
    // 'name' is read both as int and as float and still warns once.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(store.getInt("name", 5), 5);
        EXPECT_EQ(store.getFloat("name", 1.5f), 1.5f);
        EXPECT_EQ(store.getText("hp", "x"), "x");
    }
    EXPECT_EQ(store.getText("name"), "worker");
    EXPECT_EQ(store.getInt("hp"), 10);
    EXPECT_EQ(sink.count("'name'"), 1);
    EXPECT_EQ(sink.count("'hp'"), 1);
    EXPECT_EQ(sink.lines.size(), 2u);
    for (const auto& line : sink.lines) {
        EXPECT_EQ(line.level, engine::LogLevel::Warning);
    }
}

TEST(SaveStore, KeysAreCaseSensitive) {
    SaveStore store;
    store.setInt("Food", 1);
    store.setInt("food", 2);
    EXPECT_EQ(store.getInt("Food"), 1);
    EXPECT_EQ(store.getInt("food"), 2);
    EXPECT_FALSE(store.hasKey("FOOD"));
    // The wrong case must match neither key, so the size stays at 2.
    store.deleteKey("FOOD");
    EXPECT_EQ(store.size(), 2u);
    store.deleteKey("food");
    EXPECT_TRUE(store.hasKey("Food"));
    EXPECT_EQ(store.size(), 1u);
}

TEST(SaveStore, NaNIsRefusedAndTheOldValueStays) {
    engine::MemoryLogSink sink;
    engine::ScopedLogSink scoped(sink);
    SaveStore store;
    store.setFloat("speed", 1.5f);
    store.setFloat("speed", std::numeric_limits<float>::quiet_NaN());
    // A refused value must not create the key either. With 'speed' above, that makes the two log
    // lines counted below.
    store.setFloat("fresh", std::nanf(""));
    EXPECT_EQ(store.getFloat("speed"), 1.5f);
    EXPECT_FALSE(store.hasKey("fresh"));
    EXPECT_EQ(sink.count("NaN"), 2);
    // Infinity is a value SQLite can hold.
    store.setFloat("far", std::numeric_limits<float>::infinity());
    EXPECT_EQ(store.getFloat("far"), std::numeric_limits<float>::infinity());
}

// The backend sees one batch per commit holding the latest state of each key
// touched since the last commit that went through.
TEST(SaveStore, CommitSendsTheNetChangesOfAFrame) {
    auto owned = std::make_unique<MemoryStoreBackend>();
    // Taken before the move, which leaves owned empty. The store owns the backend from then on, so
    // the reference is valid for as long as the store lives.
    MemoryStoreBackend& backend = *owned;
    SaveStore store(std::move(owned));

    store.setInt("a", 1);
    store.setInt("b", 2);
    store.setText("a", "one"); // same frame: only the last value goes out
    ASSERT_TRUE(store.commit());
    EXPECT_EQ(backend.commitCount(), 1);
    EXPECT_EQ(backend.contents().size(), 2u);
    EXPECT_EQ(backend.contents().at("a"), StoreValue::ofText("one"));

    EXPECT_TRUE(store.commit()); // nothing changed: no transaction at all
    EXPECT_EQ(backend.commitCount(), 1);

    store.deleteKey("b");
    store.setInt("c", 3);
    store.deleteKey("c"); // born and gone within the frame
    store.setInt("d", 4);
    EXPECT_TRUE(store.hasPendingChanges());
    ASSERT_TRUE(store.commit());
    EXPECT_FALSE(store.hasPendingChanges());
    // The two are 'a' from the first commit and 'd' from this one.
    EXPECT_EQ(backend.contents().size(), 2u);
    EXPECT_EQ(backend.contents().count("b"), 0u);
    EXPECT_EQ(backend.contents().count("c"), 0u);
    EXPECT_EQ(backend.contents().at("d"), StoreValue::ofInt(4));

    // A deleted key can come back after its deletion was committed.
    store.setFloat("b", 0.5f);
    ASSERT_TRUE(store.commit());
    EXPECT_EQ(backend.contents().at("b"), StoreValue::ofFloat(0.5f));
    EXPECT_EQ(store.size(), 3u);
}

TEST(SaveStore, OpensWithWhatTheBackendHolds) {
    engine::StoreMap saved;
    saved.emplace("hp", StoreValue::ofInt(80));
    saved.emplace("name", StoreValue::ofText("scout"));
    SaveStore store(std::make_unique<MemoryStoreBackend>(saved));
    EXPECT_TRUE(store.openReport().ok);
    EXPECT_EQ(store.getInt("hp"), 80);
    EXPECT_EQ(store.getText("name"), "scout");
    EXPECT_EQ(store.size(), 2u);
    // Loaded values count as already saved, so opening a store gives the next commit nothing to
    // write.
    EXPECT_FALSE(store.hasPendingChanges());
}

TEST(SaveStore, FailedCommitsKeepChangesInMemoryAndRetryThemMerged) {
    engine::MemoryLogSink sink;
    engine::ScopedLogSink scoped(sink);
    engine::StoreMap saved;
    saved.emplace("old", StoreValue::ofInt(1));
    auto owned = std::make_unique<MemoryStoreBackend>(saved);
    MemoryStoreBackend& backend = *owned;
    SaveStore store(std::move(owned));

    backend.setFailCommits(true);
    store.setInt("hp", 5);
    // The change stays pending after the failure, and memory keeps answering with it.
    EXPECT_FALSE(store.commit());
    EXPECT_EQ(store.getInt("hp"), 5);
    EXPECT_TRUE(store.hasPendingChanges());
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].level, engine::LogLevel::Error);
    EXPECT_TRUE(sink.contains("memory backend told to fail"));

    // More frames go by while the disk is unavailable.
    store.setInt("hp", 6);
    store.setText("note", "hungry");
    store.deleteKey("old");
    EXPECT_FALSE(store.commit());
    EXPECT_FALSE(store.commit());
    EXPECT_EQ(sink.lines.size(), 1u) << "a run of failures is not logged every frame";
    EXPECT_FALSE(store.hasKey("old"));
    // The two differ here: the deletion is done in memory, but no batch carrying it has gone
    // through.
    EXPECT_EQ(backend.contents().count("old"), 1u);

    backend.setFailCommits(false);
    EXPECT_TRUE(store.commit());
    EXPECT_FALSE(store.hasPendingChanges());
    // Only batches that went through are counted, so the three failures do not show. This one
    // batch carries hp = 6, the note and the deletion of 'old'; the earlier hp = 5 never goes out.
    EXPECT_EQ(backend.commitCount(), 1);
    EXPECT_EQ(backend.contents().at("hp"), StoreValue::ofInt(6));
    EXPECT_EQ(backend.contents().at("note"), StoreValue::ofText("hungry"));
    EXPECT_EQ(backend.contents().count("old"), 0u);
    // The run is one failure with hp = 5 and two more after the later changes.
    EXPECT_TRUE(sink.contains("after 3 failed commits"));
}

TEST(SaveStore, QuietCommitsThenLetsTheBackendTidyUp) {
    auto owned = std::make_unique<MemoryStoreBackend>();
    MemoryStoreBackend& backend = *owned;
    SaveStore store(std::move(owned));
    store.setInt("paused", 1);
    // There is no commit() before this, so quiet() has to write the pending change itself.
    store.quiet();
    EXPECT_EQ(backend.commitCount(), 1);
    EXPECT_EQ(backend.quietCount(), 1);
    EXPECT_FALSE(store.hasPendingChanges());
}

class StoredProperty : public ::testing::Test {
protected:
    // A property is given only a key and a default and finds its store through this setting.
    // Members are constructed before the constructor body runs, so the address refers to a
    // finished store.
    StoredProperty() { SaveStore::setCurrent(&m_store); }
    SaveStore m_store; // clears itself as current when destroyed
};

TEST_F(StoredProperty, IntReadsThroughAndWritesOnEveryAccess) {
    engine::StoredInt hp{"hp", 100};
    EXPECT_EQ(hp, 100);
    EXPECT_FALSE(m_store.hasKey("hp")) << "reading the default writes nothing";

    hp = 50;
    EXPECT_EQ(m_store.getInt("hp"), 50);
    m_store.setInt("hp", 7); // someone else writes: no stale copy in the property
    EXPECT_EQ(hp.get(), 7);
    // Each operator starts from the value now in the store, here the 7 written past the property:
    // 7 + 5 - 2 + 1 = 11.
    hp += 5;
    hp -= 2;
    ++hp;
    EXPECT_EQ(m_store.getInt("hp"), 11);
    if (hp <= 30) {
        hp = 0;
    }
    EXPECT_EQ(m_store.getInt("hp"), 0);

    engine::StoredInt alias = hp; // a second handle on the same key
    alias = 3;
    EXPECT_EQ(hp, 3);
    EXPECT_EQ(alias.key(), "hp");

    engine::StoredInt best{"best"};
    best = hp; // copies the value, keeps its own key
    EXPECT_EQ(best.key(), "best");
    EXPECT_EQ(m_store.getInt("best"), 3);
    // The assignment above copied a value and did not tie the keys together, so best stays at 3.
    hp = 9;
    EXPECT_EQ(best, 3);
}

TEST_F(StoredProperty, IntArithmeticSaturatesInsteadOfOverflowing) {
    engine::StoredInt n{"n"};
    n = INT_MAX;
    // Signed overflow is undefined in C++, so the sum has to be clamped rather than computed in
    // int and checked afterwards.
    n += 1;
    EXPECT_EQ(n, INT_MAX);
    n = INT_MIN;
    n -= 1;
    EXPECT_EQ(n, INT_MIN);
    // With wrap-around INT_MIN + INT_MIN would give 0; clamped, it stays at INT_MIN.
    n += INT_MIN;
    EXPECT_EQ(n, INT_MIN);
}

TEST_F(StoredProperty, FloatAndTextReadThroughAndWrite) {
    engine::StoredFloat food{"food", 30.f};
    engine::StoredText name{"name", "ant"};
    EXPECT_EQ(food, 30.f);
    EXPECT_EQ(std::string(name), "ant");
    EXPECT_TRUE(name == "ant");

    // The key is not in the store yet, so the subtraction starts from the default and its result
    // creates the key: 30 - 10 + 2.5 = 22.5. These values are exact in binary, so comparing for
    // equality is sound.
    food -= 10.f;
    food += 2.5f;
    name = "forager";
    EXPECT_EQ(m_store.getFloat("food"), 22.5f);
    EXPECT_EQ(m_store.getText("name"), "forager");

    m_store.setText("name", "queen");
    EXPECT_EQ(name.get(), "queen");
    engine::StoredText title{"title"};
    // Copies the text that name reads from the store now, 'queen', and writes it under title's own
    // key.
    title = name;
    EXPECT_EQ(m_store.getText("title"), "queen");

    // A damaged save holding another kind reads as the property's default.
    engine::MemoryLogSink sink;
    engine::ScopedLogSink scoped(sink);
    // Replaces the float 22.5 with an int. The int is not converted to 3.0: the read falls back to
    // the property's own default of 30.
    m_store.setInt("food", 3);
    EXPECT_EQ(food, 30.f);
}

} // namespace
