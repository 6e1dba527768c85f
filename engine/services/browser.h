#pragma once
// Opening an address in the desktop's browser.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Browser {
public:
    virtual ~Browser() = default;
    virtual void open(std::string_view address) = 0;
};

// Starts the desktop's opener (xdg-open) with posix_spawnp: the address is one
// argument, never shell text. Only http and https addresses are opened. The
// child is not waited for; finished openers are reaped on later calls.
class SystemBrowser : public Browser {
public:
    explicit SystemBrowser(std::string opener = "xdg-open") : m_opener(std::move(opener)) {}
    ~SystemBrowser() override;
    void open(std::string_view address) override;
    static bool isWebAddress(std::string_view address);

private:
    void reapFinished();
    std::string m_opener;
    std::vector<int> m_children; // pids
};

// Keeps the addresses; for tests.
class RecordingBrowser : public Browser {
public:
    void open(std::string_view address) override { opened.emplace_back(address); }
    std::vector<std::string> opened;
};

} // namespace engine
