// The sources of one run: a wave file named in several rows is read once.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "render/SampleSource.h"
#include "wave/WaveError.h"

namespace brimsol {

class SampleSourceCache {
public:
    /// The source that LoadSampleSource gives for `name`, read only the first time: a later
    /// call for the same name gives the same source while the file there is the same one
    /// (device and inode) with the same size and modification time; otherwise it is read
    /// again. `problem` gets the reason of a source with no samples, as LoadSampleSource says
    /// it. The reference stays valid until Release(name) or the cache's end. A load that was
    /// cancelled is not kept.
    const SampleSource& Load(const std::string& name, WaveError* problem,
                             const std::atomic<bool>* cancel);
    /// Forgets the source of `name`, freeing its buffer.
    void Release(const std::string& name);
    /// How many files were read so far (for tests).
    int FilesRead() const { return m_filesRead; }

private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t modified = 0;  // nanoseconds
        bool known = false;         // false: the name could not be examined
        bool operator==(const Identity&) const = default;
    };
    struct Entry {
        Identity identity;
        SampleSource source;
        WaveError problem;
    };
    static Identity IdentityOf(const std::string& name);

    std::map<std::string, Entry> m_entries;
    int m_filesRead = 0;
};

}  // namespace brimsol
