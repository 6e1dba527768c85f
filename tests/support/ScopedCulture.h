#pragma once
// Selects a culture for one scope and restores the previous one.
#include "engine/text/text.h"

#include <gtest/gtest.h>
#include <string>

class ScopedCulture {
public:
    explicit ScopedCulture(const char* name) : m_previous(engine::text::culture()) { set(name); }
    ~ScopedCulture() { engine::text::setCulture(m_previous); }
    ScopedCulture(const ScopedCulture&) = delete;
    ScopedCulture& operator=(const ScopedCulture&) = delete;
    // Switches within the scope; the destructor still restores the first one.
    static void set(const char* name) { EXPECT_TRUE(engine::text::setCulture(name)) << name; }

private:
    std::string m_previous;
};
