/*
 * Keeps one loaded source per name. Load checks the file's stat identity against the stored entry
 * and reuses the entry only when both are known and equal; otherwise it reads the file again and
 * replaces the entry. A cancelled read is stored but marked unknown, so the next call reads again.
 */
#include "sources/SampleSourceCache.h"

#include <sys/stat.h>

#include "sources/SampleSources.h"

namespace brimsol {

SampleSourceCache::Identity SampleSourceCache::IdentityOf(const std::string& name) {
    Identity identity;
    struct stat info {};
    // A name containing NUL would be cut short by c_str(), so it is treated as unexaminable,
    // leaving known false.
    if (name.find('\0') != std::string::npos || ::stat(name.c_str(), &info) != 0) return identity;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    // For example, 2 seconds and 5 nanoseconds gives 2000000005.
    identity.modified =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    identity.known = true;
    return identity;
}

const SampleSource& SampleSourceCache::Load(const std::string& name, WaveError* problem,
                                            const std::atomic<bool>* cancel) {
    const Identity identity = IdentityOf(name);
    auto found = m_entries.find(name);
    // A name that cannot be examined is read again each time: it fails quickly.
    if (found != m_entries.end() && identity.known && found->second.identity == identity) {
        if (problem != nullptr) *problem = found->second.problem;
        return found->second.source;
    }
    Entry entry;
    entry.identity = identity;
    entry.source = LoadSampleSource(name, &entry.problem, cancel);
    ++m_filesRead;
    if (problem != nullptr) *problem = entry.problem;
    // Clearing known stops the stored entry from matching on the next Load.
    if (entry.problem.kind == WaveErrorKind::Cancelled) entry.identity.known = false;
    // Replacing an existing entry frees its old source, so any reference returned earlier for this
    // name no longer holds.
    Entry& kept = m_entries.insert_or_assign(name, std::move(entry)).first->second;
    return kept.source;
}

void SampleSourceCache::Release(const std::string& name) {
    m_entries.erase(name);
}

}  // namespace brimsol
