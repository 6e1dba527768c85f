/*
 * Wraps SQLite's default VFS in one that can fail on request: a full disk, a failing write, a
 * refused or read-only open, or a power cut. The VFS methods and the file methods do the real work
 * through the wrapped VFS, and keep one shared State under a mutex. Each write or truncate of a
 * named file is logged with the bytes it replaced until a sync succeeds. A cut uses that log to
 * roll the files back to their last sync, then replays a seeded random part of it. After a cut the
 * state is dead and most calls fail until reset is called. FaultVfs is the control side that sets
 * the faults and reads the counters.
 */
#include "support/fault_vfs.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace fault_vfs {

namespace {

// One write or truncate the disk has not been told to keep yet, with what it
// replaced, so that a power cut can put the file back.
struct Unsynced {
    std::uint64_t seq = 0; // global order, for keeping some of them after a cut
    bool truncate = false;
    std::int64_t offset = 0;     // a write's start, a truncate's new size
    std::string before;          // the bytes from offset that it replaced, up to the old end
    std::int64_t sizeBefore = 0; // the file's size before it
    std::string after;           // a write's bytes
};

// The changes to one path since its last successful sync, oldest first, and the global write count
// at that sync.
struct Tracked {
    std::vector<Unsynced> unsynced;
    std::uint64_t writesAtSync = 0;
};

// One mutex guards all of this. The file methods hold it across the wrapped call too, so the check
// for a fault, the I/O and the bookkeeping cannot interleave with another thread's.
struct State {
    std::mutex mutex;
    sqlite3_vfs* wrapped = nullptr;
    sqlite3_vfs vfs{};
    std::map<std::string, Tracked, std::less<>> files;
    std::set<std::string> shmFiles;
    // Empty means no limit. When set, growth is taken off it and space given back by truncates and
    // deletes is added.
    std::optional<std::int64_t> freeBytes;
    // An SQLite result code handed back by writes and truncates; 0 means no fault.
    int writeFault = 0;
    std::vector<std::pair<std::string, OpenFault>> openFaults;
    bool realSync = true;
    std::optional<PowerCut> armed;
    std::uint64_t cutAt = 0; // value of writes at which the armed cut happens
    bool dead = false;
    // Counts write attempts, including those refused by a fault or a full disk, but not those made
    // after a cut. Truncates do not raise it.
    std::uint64_t writes = 0;
    std::string lastCut;
    std::uint64_t generation = 1;
};

// The calling thread's last write, valid while its generation is the
// state's (reset starts a new one).
struct ThreadWrites {
    std::uint64_t generation = 0;
    std::uint64_t last = 0;
};
thread_local ThreadWrites t_writes;

// SQLite keeps a pointer to the vfs inside this object once it is registered, so the State has to
// stay at one address.
State& state() {
    static State s;
    return s;
}

// SQLite hands every method a pointer to base, which self casts back to FaultFile, so base has to
// stay the first member.
struct FaultFile {
    sqlite3_file base;
    std::string* path; // null for temporary files, which nobody reopens
};

// The wrapped VFS's file lives right after ours.
constexpr std::size_t kRealOffset = (sizeof(FaultFile) + 15) & ~std::size_t{15};

FaultFile* self(sqlite3_file* f) {
    return reinterpret_cast<FaultFile*>(f);
}
// SQLite allocates szOsFile bytes per file, which the constructor sets to kRealOffset plus the
// wrapped size. The offset is rounded up to a multiple of 16 to keep the second object aligned: a
// 24-byte FaultFile would give (24 + 15) & ~15 = 32.
sqlite3_file* real(sqlite3_file* f) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kRealOffset);
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The first matching entry wins, in the order they were set. An empty suffix would match every
// path.
std::optional<OpenFault> openFaultFor(const State& s, std::string_view path) {
    for (const auto& [suffix, how] : s.openFaults) {
        if (endsWith(path, suffix)) {
            return how;
        }
    }
    return std::nullopt;
}

// Also serves as the test for existence: nullopt means stat failed, while an empty file gives 0.
std::optional<std::int64_t> sizeOnDisk(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(st.st_size);
}

// pwrite may take only part of the bytes, so the loop goes on from where it stopped.
void pwriteAll(int fd, std::string_view bytes, std::int64_t offset) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
}

// The bytes [offset, offset+amount) as the file holds them, cut at its end.
std::string readBefore(sqlite3_file* file, std::int64_t offset, std::int64_t amount,
                       std::int64_t size) {
    // A write that starts at or past the end replaces nothing. With a size of 4096 and a write at
    // 4096, n is 0 and the result is empty; undoing that write is then just a truncate back to
    // sizeBefore.
    const std::int64_t n = std::min(amount, size - offset);
    if (n <= 0) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(n), '\0');
    file->pMethods->xRead(file, bytes.data(), static_cast<int>(n), offset);
    return bytes;
}

// Opens tracked files by path for the cut, each once. The game's own handles
// are not used: the machine is dead after the cut, so the locks that closing
// these drops no longer matter.
class Disk {
public:
    ~Disk() {
        for (const auto& [path, fd] : m_fds) {
            ::close(fd);
        }
    }
    // A failed open is remembered as -1 as well, so a missing file is tried once and callers must
    // check for a negative result.
    int fd(const std::string& path) {
        auto it = m_fds.find(path);
        if (it == m_fds.end()) {
            it = m_fds.emplace(path, ::open(path.c_str(), O_RDWR | O_CLOEXEC)).first;
        }
        return it->second;
    }

private:
    std::map<std::string, int> m_fds;
};

// The caller holds the mutex. Every file is first put back to its last synced state, and only then
// are some changes replayed, since what survives must land on the old contents. The random choices
// come from the seed alone, so the same seed and the same log give the same outcome.
void cutPowerLocked(State& s, const PowerCut& how, std::string_view when) {
    std::mt19937_64 rng(how.seed);
    Disk disk;
    std::vector<std::pair<const std::string*, const Unsynced*>> all;
    for (const auto& [path, tracked] : s.files) {
        const int fd = disk.fd(path);
        if (fd < 0) {
            continue; // deleted or renamed since: nothing of it to put back
        }
        // Newest first, because each before holds what the older changes had left. If A was
        // overwritten by B and then by C, undoing gives B and then A; the other way round would
        // leave B.
        for (auto u = tracked.unsynced.rbegin(); u != tracked.unsynced.rend(); ++u) {
            pwriteAll(fd, u->before, u->offset);
            // Drops what a write had appended. For a truncate from 8192 to 4096, the line above
            // has already written the lost 4096 bytes back, and the size is 8192 again.
            [[maybe_unused]] const int rc = ::ftruncate(fd, static_cast<off_t>(u->sizeBefore));
        }
        for (const Unsynced& u : tracked.unsynced) {
            all.emplace_back(&path, &u);
        }
    }
    // The log is kept per file, but the last change to tear must be the last one across all files.
    std::sort(all.begin(), all.end(),
              [](const auto& a, const auto& b) { return a.second->seq < b.second->seq; });

    // The chance for each unsynced change to survive: 0 loses them all and 1 keeps them all, apart
    // from a torn last write.
    std::bernoulli_distribution keep(how.keepUnsynced);
    int kept = 0;
    std::string torn;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& [path, u] = all[i];
        const int fd = disk.fd(*path);
        const bool last = i + 1 == all.size();
        std::size_t amount = u->after.size();
        // Only a write with bytes in it can be torn. A torn write skips the draw below, so it
        // counts as kept even if none of its bytes arrive.
        if (last && how.tearLast && !u->truncate && amount > 0) {
            // The upper bound is amount - 1 so that at least one byte is missing: a 4096-byte
            // write keeps 0 to 4095 bytes.
            amount = std::uniform_int_distribution<std::size_t>(0, amount - 1)(rng);
            torn = ", the last (" + *path + " at " + std::to_string(u->offset) + ", " +
                   std::to_string(u->after.size()) + " bytes) torn after " + std::to_string(amount);
        } else if (!keep(rng)) {
            continue;
        }
        ++kept;
        if (u->truncate) {
            [[maybe_unused]] const int rc = ::ftruncate(fd, static_cast<off_t>(u->offset));
        } else {
            // Changes survive independently, so holes can appear. If a 4096-byte file got pages at
            // 4096 and 8192 and only the second is kept, the file ends at 12288 with zeros between
            // 4096 and 8191.
            pwriteAll(fd, std::string_view(u->after).substr(0, amount), u->offset);
        }
    }
    // A reboot starts without the shared memory.
    for (const std::string& shm : s.shmFiles) {
        ::unlink(shm.c_str());
    }
    s.lastCut = "power cut " + std::string(when) + ": " + std::to_string(all.size()) +
                " unsynced changes in " + std::to_string(s.files.size()) + " files put back, " +
                std::to_string(kept) + " of them let through" + torn;
    s.dead = true;
    // Must come after the last use of how, since xWrite passes the armed cut itself by reference.
    s.armed.reset();
}

// --- the file's methods ---

int xClose(sqlite3_file* f) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    const int rc = real(f)->pMethods->xClose(real(f));
    delete self(f)->path;
    self(f)->path = nullptr;
    return rc;
}

int xRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.dead) {
        return SQLITE_IOERR_READ;
    }
    return real(f)->pMethods->xRead(real(f), out, amount, offset);
}

int xWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.dead) {
        return SQLITE_IOERR_WRITE;
    }
    // Counted before any fault is looked at, so a cut can be armed for a write that would
    // otherwise be refused.
    ++s.writes;
    t_writes = {s.generation, s.writes};
    sqlite3_file* file = real(f);
    const std::string* path = self(f)->path;
    // The cut takes precedence over a write fault and a full disk, both of which are skipped for
    // this write.
    const bool cutHere = s.armed && s.writes >= s.cutAt;
    if (s.writeFault && !cutHere) {
        return s.writeFault;
    }
    sqlite3_int64 size = 0;
    int rc = file->pMethods->xFileSize(file, &size);
    if (rc != SQLITE_OK) {
        return rc;
    }
    // Only bytes past the present end cost space. With a size of 8192, writing 4096 bytes at 8192
    // grows the file by 4096, while the same write at 4096 costs nothing. Growth that exactly uses
    // up the free space is allowed.
    const std::int64_t growth = std::max<std::int64_t>(0, offset + amount - size);
    if (!cutHere && s.freeBytes && growth > *s.freeBytes) {
        return SQLITE_FULL;
    }
    Unsynced change;
    if (path) {
        change.seq = s.writes;
        change.offset = offset;
        // Has to be read before the wrapped write below replaces these bytes.
        change.before = readBefore(file, offset, amount, size);
        change.sizeBefore = size;
        change.after.assign(static_cast<const char*>(data), static_cast<std::size_t>(amount));
    }
    if (cutHere) {
        // The write in flight: nothing of it is on the disk yet, but it may
        // be torn onto it.
        if (path) {
            // Logged although it was not carried out, so that the cut treats it like any other
            // change: it may be lost, torn or let through whole. Undoing it first just rewrites
            // the bytes already there.
            s.files[*path].unsynced.push_back(std::move(change));
        }
        cutPowerLocked(s, *s.armed, "at write " + std::to_string(s.writes));
        return SQLITE_IOERR_WRITE;
    }
    rc = file->pMethods->xWrite(file, data, amount, offset);
    if (rc == SQLITE_OK) {
        if (s.freeBytes) {
            *s.freeBytes -= growth;
        }
        if (path) {
            s.files[*path].unsynced.push_back(std::move(change));
        }
    }
    return rc;
}

int xTruncate(sqlite3_file* f, sqlite3_int64 newSize) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.dead) {
        return SQLITE_IOERR_TRUNCATE;
    }
    if (s.writeFault) {
        return s.writeFault;
    }
    sqlite3_file* file = real(f);
    sqlite3_int64 size = 0;
    int rc = file->pMethods->xFileSize(file, &size);
    if (rc != SQLITE_OK) {
        return rc;
    }
    // Negative when the file shrinks, so the subtraction further down then gives space back.
    if (s.freeBytes && newSize - size > *s.freeBytes) {
        return SQLITE_FULL;
    }
    Unsynced change;
    if (self(f)->path) {
        change.seq = s.writes;
        change.truncate = true;
        change.offset = newSize;
        // Saves the tail about to be cut off: going from 8192 to 4096 keeps 4096 bytes. If the
        // truncate makes the file longer, the amount is negative and nothing is saved.
        change.before = readBefore(file, newSize, size - newSize, size);
        change.sizeBefore = size;
    }
    rc = file->pMethods->xTruncate(file, newSize);
    if (rc == SQLITE_OK) {
        if (s.freeBytes) {
            *s.freeBytes -= newSize - size;
        }
        if (self(f)->path) {
            s.files[*self(f)->path].unsynced.push_back(std::move(change));
        }
    }
    return rc;
}

int xSync(sqlite3_file* f, int flags) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.dead) {
        return SQLITE_IOERR_FSYNC;
    }
    // With realSync off the flush is skipped but still reported as done, and the log is cleared
    // just the same. A simulated cut therefore honours the sync without the cost of a real one.
    const int rc = s.realSync ? real(f)->pMethods->xSync(real(f), flags) : SQLITE_OK;
    if (rc == SQLITE_OK && self(f)->path) {
        Tracked& tracked = s.files[*self(f)->path];
        tracked.unsynced.clear();
        // The count of writes to all files, not just this one, so it can be compared with a
        // thread's last write number.
        tracked.writesAtSync = s.writes;
    }
    return rc;
}

int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.dead) {
        return SQLITE_IOERR_FSTAT;
    }
    return real(f)->pMethods->xFileSize(real(f), size);
}

int xLock(sqlite3_file* f, int level) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.dead) {
        return SQLITE_IOERR_LOCK;
    }
    return real(f)->pMethods->xLock(real(f), level);
}

// Not refused after a cut, so that SQLite can let go of its locks while closing.
int xUnlock(sqlite3_file* f, int level) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return real(f)->pMethods->xUnlock(real(f), level);
}

int xCheckReservedLock(sqlite3_file* f, int* out) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.dead) {
        return SQLITE_IOERR_CHECKRESERVEDLOCK;
    }
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}

int xFileControl(sqlite3_file* f, int op, void* arg) {
    if (op == SQLITE_FCNTL_SIZE_HINT) {
        return SQLITE_OK; // only a hint; growing the file here would bypass the accounts
    }
    State& s = state();
    std::lock_guard lock(s.mutex);
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}

int xSectorSize(sqlite3_file* f) {
    return real(f)->pMethods->xSectorSize(real(f));
}

int xDeviceCharacteristics(sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}

int xShmMap(sqlite3_file* f, int region, int regionSize, int extend, void volatile** out) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    *out = nullptr;
    if (s.dead) {
        return SQLITE_IOERR_SHMMAP;
    }
    // The wrapped unix VFS puts the shared memory in a file named after the database with -shm
    // added. It opens that file itself, bypassing vfsOpen, so open faults for it have to be
    // applied here.
    std::string shm = self(f)->path ? *self(f)->path + "-shm" : std::string();
    if (const std::optional<OpenFault> how = openFaultFor(s, shm)) {
        return *how == OpenFault::Refuse ? SQLITE_CANTOPEN : SQLITE_READONLY_CANTINIT;
    }
    const std::int64_t sizeBefore = sizeOnDisk(shm).value_or(0);
    // Regions count from 0, so region 1 of 32768 bytes needs a file of 65536. Without extend
    // nothing may grow, and the need is 0. The 64-bit factor keeps the product from overflowing an
    // int.
    const std::int64_t need = extend ? std::int64_t{region + 1} * regionSize : 0;
    if (need > sizeBefore) {
        if (s.writeFault || (s.freeBytes && need - sizeBefore > *s.freeBytes)) {
            return SQLITE_IOERR_SHMSIZE;
        }
    }
    const int rc = real(f)->pMethods->xShmMap(real(f), region, regionSize, extend, out);
    if (rc == SQLITE_OK && !shm.empty()) {
        // Charges the growth measured on disk rather than the need worked out above, as the
        // wrapped VFS decides how much it really adds.
        if (s.freeBytes) {
            *s.freeBytes -= std::max<std::int64_t>(0, sizeOnDisk(shm).value_or(0) - sizeBefore);
        }
        s.shmFiles.insert(std::move(shm));
    }
    return rc;
}

int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Only taking a lock fails on a dead disk; releasing one goes through so that connections can
    // be closed.
    if (s.dead && (flags & SQLITE_SHM_LOCK)) {
        return SQLITE_IOERR_SHMLOCK;
    }
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}

void xShmBarrier(sqlite3_file* f) {
    real(f)->pMethods->xShmBarrier(real(f));
}

int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    const std::string shm = self(f)->path ? *self(f)->path + "-shm" : std::string();
    // Measured before the unmap, which may delete the file. The space is given back only if the
    // file is really gone afterwards.
    const std::int64_t size = sizeOnDisk(shm).value_or(0);
    const int rc = real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
    if (rc == SQLITE_OK && s.freeBytes && !shm.empty() && !sizeOnDisk(shm)) {
        *s.freeBytes += size;
    }
    return rc;
}

// No memory-mapped reads: every read goes through xRead, where a fault can
// be seen.
int xFetch(sqlite3_file*, sqlite3_int64, int, void** out) {
    *out = nullptr;
    return SQLITE_OK;
}

// Nothing is ever mapped by xFetch, so there is nothing to release.
int xUnfetch(sqlite3_file*, sqlite3_int64, void*) {
    return SQLITE_OK;
}

// The entries are positional and must follow the order in sqlite3_io_methods. Version 3 tells
// SQLite that the shared memory methods and the fetch pair are present.
const sqlite3_io_methods kMethods = {
    3,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    xFetch,
    xUnfetch,
};

// --- the VFS's methods ---

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // SQLite calls xClose on a file whose pMethods is set, even when the open failed. Clearing it
    // first makes each early return below a plain failure with nothing to close.
    f->pMethods = nullptr;
    self(f)->path = nullptr;
    if (s.dead) {
        return SQLITE_CANTOPEN;
    }
    if (name) {
        const bool exists = sizeOnDisk(name).has_value();
        const bool creates = (flags & SQLITE_OPEN_CREATE) && !exists;
        if (const std::optional<OpenFault> how = openFaultFor(s, name)) {
            // A fault other than Refuse still lets an existing file open, but read-only; a file
            // that would have to be created cannot be opened at all.
            if (*how == OpenFault::Refuse || creates) {
                return SQLITE_CANTOPEN;
            }
            if (flags & SQLITE_OPEN_READWRITE) {
                // Create and exclusive only make sense together with read-write, so they go as
                // well. The wrapped open then sees a plain read-only request.
                flags &= ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE);
                flags |= SQLITE_OPEN_READONLY;
            }
        }
        if (s.writeFault && creates) {
            return SQLITE_CANTOPEN;
        }
    }
    sqlite3_file* file = real(f);
    const int rc = s.wrapped->xOpen(s.wrapped, name, file, flags, outFlags);
    if (rc != SQLITE_OK) {
        // The wrapped VFS may have set its methods despite failing, which means it wants a close.
        // SQLite sees only our cleared pMethods, so the close has to happen here.
        if (file->pMethods) {
            file->pMethods->xClose(file);
        }
        return rc;
    }
    f->pMethods = &kMethods;
    // Files without a path are not logged: a cut neither rolls them back nor counts them. The
    // string belongs to the file and is freed in xClose.
    if (name && !(flags & SQLITE_OPEN_DELETEONCLOSE)) {
        self(f)->path = new std::string(name);
    }
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.dead) {
        return SQLITE_IOERR_DELETE;
    }
    if (s.writeFault) {
        return SQLITE_IOERR_DELETE;
    }
    const std::int64_t size = sizeOnDisk(name).value_or(0);
    const int rc = s.wrapped->xDelete(s.wrapped, name, syncDir);
    if (rc == SQLITE_OK) {
        // A deleted file's log must go too, or a cut would write the old bytes into a new file of
        // the same name. Its sync count is lost with it. The delete itself is not logged, so a cut
        // does not bring the file back.
        if (auto it = s.files.find(std::string_view(name)); it != s.files.end()) {
            s.files.erase(it);
        }
        if (s.freeBytes) {
            *s.freeBytes += size;
        }
    }
    return rc;
}

int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.dead) {
        return SQLITE_IOERR_ACCESS;
    }
    return s.wrapped->xAccess(s.wrapped, name, flags, out);
}

// This and the pass-through methods below take no lock and ignore a dead disk. They read only
// wrapped, which is set once in the constructor.
int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    sqlite3_vfs* w = state().wrapped;
    return w->xFullPathname(w, name, size, out);
}

void* vfsDlOpen(sqlite3_vfs*, const char* name) {
    sqlite3_vfs* w = state().wrapped;
    return w->xDlOpen(w, name);
}

void vfsDlError(sqlite3_vfs*, int size, char* out) {
    sqlite3_vfs* w = state().wrapped;
    w->xDlError(w, size, out);
}

void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    sqlite3_vfs* w = state().wrapped;
    return w->xDlSym(w, handle, symbol);
}

void vfsDlClose(sqlite3_vfs*, void* handle) {
    sqlite3_vfs* w = state().wrapped;
    w->xDlClose(w, handle);
}

int vfsRandomness(sqlite3_vfs*, int size, char* out) {
    sqlite3_vfs* w = state().wrapped;
    return w->xRandomness(w, size, out);
}

int vfsSleep(sqlite3_vfs*, int micros) {
    sqlite3_vfs* w = state().wrapped;
    return w->xSleep(w, micros);
}

int vfsCurrentTime(sqlite3_vfs*, double* out) {
    sqlite3_vfs* w = state().wrapped;
    return w->xCurrentTime(w, out);
}

int vfsGetLastError(sqlite3_vfs*, int size, char* out) {
    sqlite3_vfs* w = state().wrapped;
    return w->xGetLastError ? w->xGetLastError(w, size, out) : 0;
}

int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    sqlite3_vfs* w = state().wrapped;
    return w->xCurrentTimeInt64(w, out);
}

} // namespace

// Wraps whichever VFS is the default at this moment, so it must run before makeDefault.
FaultVfs::FaultVfs() {
    State& s = state();
    m_wrapped = sqlite3_vfs_find(nullptr);
    s.wrapped = m_wrapped;
    sqlite3_vfs& v = s.vfs;
    // Version 2 covers xCurrentTimeInt64 but not the system call overrides of version 3.
    v.iVersion = 2;
    v.szOsFile = static_cast<int>(kRealOffset) + m_wrapped->szOsFile;
    v.mxPathname = m_wrapped->mxPathname;
    v.zName = kName;
    v.xOpen = vfsOpen;
    v.xDelete = vfsDelete;
    v.xAccess = vfsAccess;
    v.xFullPathname = vfsFullPathname;
    v.xDlOpen = vfsDlOpen;
    v.xDlError = vfsDlError;
    v.xDlSym = vfsDlSym;
    v.xDlClose = vfsDlClose;
    v.xRandomness = vfsRandomness;
    v.xSleep = vfsSleep;
    v.xCurrentTime = vfsCurrentTime;
    v.xGetLastError = vfsGetLastError;
    v.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    // Registered by name only; connections that name no VFS keep using the old default until
    // makeDefault is called.
    sqlite3_vfs_register(&v, 0);
}

FaultVfs& FaultVfs::instance() {
    static FaultVfs vfs;
    return vfs;
}

void FaultVfs::makeDefault() {
    sqlite3_vfs_register(&state().vfs, 1);
}

void FaultVfs::restoreDefault() {
    sqlite3_vfs_register(m_wrapped, 1);
}

// Clears the faults, the log and the counters but keeps the registration. Raising the generation
// makes the last write number of every thread stale at once, as one thread cannot reach another's
// thread_local.
void FaultVfs::reset() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.files.clear();
    s.shmFiles.clear();
    s.freeBytes.reset();
    s.writeFault = 0;
    s.openFaults.clear();
    s.realSync = true;
    s.armed.reset();
    s.cutAt = 0;
    s.dead = false;
    s.writes = 0;
    s.lastCut.clear();
    ++s.generation;
}

void FaultVfs::setFreeBytes(std::optional<std::int64_t> bytes) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.freeBytes = bytes;
}

std::optional<std::int64_t> FaultVfs::freeBytes() const {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.freeBytes;
}

void FaultVfs::setWriteFault(int sqliteCode) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.writeFault = sqliteCode;
}

// Adds to the list rather than replacing: a second fault for the same suffix has no effect until
// clearOpenFaults, since the first match wins.
void FaultVfs::setOpenFault(std::string pathSuffix, OpenFault how) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.openFaults.emplace_back(std::move(pathSuffix), how);
}

void FaultVfs::clearOpenFaults() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.openFaults.clear();
}

void FaultVfs::setRealSync(bool on) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.realSync = on;
}

// Counts from now, not from the last reset: after 10 writes, atWrite 3 gives cutAt 13, the third
// write to come. An atWrite of 0 is raised to 1 and means the next write.
void FaultVfs::armPowerCut(const PowerCut& cut) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.armed = cut;
    s.cutAt = s.writes + std::max<std::uint64_t>(cut.atWrite, 1);
}

// Cuts at once, between writes. On a dead disk it does nothing, so the report of the first cut is
// kept.
void FaultVfs::cutPower(const PowerCut& how) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.dead) {
        cutPowerLocked(s, how, "after write " + std::to_string(s.writes));
    }
}

bool FaultVfs::dead() const {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.dead;
}

std::string FaultVfs::lastCutReport() const {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.lastCut;
}

std::uint64_t FaultVfs::writes() const {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.writes;
}

// Gives 0 if this thread has not written since the last reset.
std::uint64_t FaultVfs::lastWriteOfThisThread() const {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return t_writes.generation == s.generation ? t_writes.last : 0;
}

// The highest count among the matching files, or 0 if none has been synced. It uses the same
// numbering as lastWriteOfThisThread.
std::uint64_t FaultVfs::writesAtLastSync(std::string_view pathSuffix) const {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::uint64_t latest = 0;
    for (const auto& [path, tracked] : s.files) {
        if (endsWith(path, pathSuffix)) {
            latest = std::max(latest, tracked.writesAtSync);
        }
    }
    return latest;
}

// Starts from a clean state before new connections can reach it; the destructor hands the default
// back first and then clears up.
FaultVfs::Scope::Scope() {
    FaultVfs::instance().reset();
    FaultVfs::instance().makeDefault();
}

FaultVfs::Scope::~Scope() {
    FaultVfs::instance().restoreDefault();
    FaultVfs::instance().reset();
}

} // namespace fault_vfs
