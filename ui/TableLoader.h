// TableLoader: reads a table file into a document of its own on a worker thread, so that the
// window stays responsive while a table of a million rows is read and checked. A cancelled
// read is abandoned: its thread runs to its end, and what it read is dropped unseen.
#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "document/ToneDocument.h"

/// What one read gave: the document of the file, or the reason it was refused.
struct LoadedTable {
    std::string path;
    brimsol::ToneDocument document;
    brimsol::ToneDocument::LoadResult result;
};

class TableLoader : public QObject {
    Q_OBJECT

public:
    explicit TableLoader(QObject* parent = nullptr);
    /// Waits for every read still going; none of them is reported.
    ~TableLoader() override;

    /// Starts reading `path` (the system's bytes); a read still going is cancelled first.
    void Start(const std::string& path);
    /// Drops the read going: `finished` is not emitted for it.
    void Cancel();
    bool IsLoading() const { return m_loading; }

    /// The result of the read that `finished` announced; null once taken.
    std::unique_ptr<LoadedTable> TakeResult() { return std::move(m_result); }

signals:
    /// The read started last has ended (TakeResult).
    void finished();

private:
    void Deliver(std::uint64_t generation, std::unique_ptr<LoadedTable> loaded);

    std::vector<std::thread> m_threads;
    std::uint64_t m_generation = 0;  // of the read whose result is wanted
    bool m_loading = false;
    std::unique_ptr<LoadedTable> m_result;
};
