#pragma once
// An SQLite VFS for tests that makes the disk misbehave. It wraps the VFS
// that was the default when it was first used and passes every call through,
// unless a fault is set:
//
//  - Free space (setFreeBytes): a write, truncate or new shared-memory region
//    that would grow the files past it fails with SQLITE_FULL
//    (SQLITE_IOERR_SHMSIZE for shared memory) and writes nothing; shrinking
//    and deleting give the space back. Raising it is "space returns".
//  - A write fault (setWriteFault): every write and truncate fails with the
//    given code (SQLITE_IOERR_WRITE for a failing disk, SQLITE_READONLY for one
//    remounted read-only); a new shared-memory region fails with
//    SQLITE_IOERR_SHMSIZE, a deletion with SQLITE_IOERR_DELETE, and a file
//    that does not exist yet cannot be created (SQLITE_CANTOPEN).
//  - Open faults (setOpenFault): a file whose path ends with a suffix cannot be
//    opened at all, or only for reading (as a file owned by another user or on a
//    read-only folder; a new file there cannot be created). A "-shm" suffix
//    refuses the shared-memory map instead (SQLITE_CANTOPEN, or
//    SQLITE_READONLY_CANTINIT for read-only).
//  - Power loss: every write since a file's last xSync is remembered with the
//    bytes it replaced. A cut (armPowerCut: in place of the Nth write from now;
//    or cutPower) puts every file back as it was at its last sync, optionally
//    keeping some unsynced writes anyway and a torn prefix of the last one,
//    deletes the -shm files as a reboot does, and from then on every call fails
//    (opens, reads, writes, syncs, locks), as on a dead machine; only closing
//    and unlocking still release what they hold. Reopen the files through the
//    real VFS afterwards (Scope's end, or restoreDefault), or through this one
//    after reset() as after a reboot, to see what survived. A deletion counts
//    as synced at once.
//
// One process-wide instance, registered under kName. The controls and the
// files' calls share one mutex, so the store's background thread may write
// while a test sets faults; use one test at a time. Faults touch only files
// opened through this VFS.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3_vfs;

namespace fault_vfs {

struct PowerCut {
    std::uint64_t atWrite = 1; // the cut takes the place of this write from now (1: the next)
    double keepUnsynced = 0.0; // chance that each unsynced write reaches the disk anyway
    bool tearLast = false;     // a random part (a prefix) of the last write reaches it too
    std::uint64_t seed = 1;    // for the choices above
};

enum class OpenFault {
    Refuse,   // SQLITE_CANTOPEN
    ReadOnly, // opened for reading only; cannot be created
};

class FaultVfs {
public:
    static constexpr const char* kName = "formicary-fault";

    // Registers the VFS on first use (not as the default).
    static FaultVfs& instance();

    // Whether sqlite3_open_v2 without a VFS name goes through this one.
    void makeDefault();
    void restoreDefault(); // the wrapped VFS is the default again

    // No faults, no tracked files, counters at zero, the machine alive. Files
    // still open stay usable.
    void reset();

    void setFreeBytes(std::optional<std::int64_t> bytes); // nullopt: no limit
    std::optional<std::int64_t> freeBytes() const;
    void setWriteFault(int sqliteCode); // 0: writes work
    void setOpenFault(std::string pathSuffix, OpenFault how);
    void clearOpenFaults();
    // Whether xSync reaches the real disk. Power loss is simulated either way;
    // off makes syncs free (the power-loss trials sync thousands of times).
    void setRealSync(bool on);

    void armPowerCut(const PowerCut& cut);
    // Cuts now, as if between two writes; keepUnsynced and tearLast apply.
    void cutPower(const PowerCut& how = {});
    bool dead() const;
    // What the last cut did, for failure messages.
    std::string lastCutReport() const;

    // xWrite calls so far (since reset), whether they succeeded or not.
    std::uint64_t writes() const;
    // The number (as writes() counts) of the calling thread's last xWrite
    // since reset, 0 if none: after a commit returns, its last write, which
    // writes() may have passed already on the store's background thread.
    std::uint64_t lastWriteOfThisThread() const;
    // writes() as it stood at the last successful xSync of the file whose path
    // ends with pathSuffix (the latest of several); 0 if never synced.
    std::uint64_t writesAtLastSync(std::string_view pathSuffix) const;

    // Installs the VFS as the default for its lifetime, with reset() at both
    // ends. Close every connection opened inside before it ends.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        FaultVfs* operator->() const { return &FaultVfs::instance(); }
    };

    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

private:
    FaultVfs();
    sqlite3_vfs* m_wrapped;
};

} // namespace fault_vfs
