#include "TableLoader.h"

#include <QMetaObject>
#include <QPointer>

TableLoader::TableLoader(QObject* parent) : QObject(parent) {}

TableLoader::~TableLoader() {
    Cancel();
    for (std::thread& thread : m_threads) thread.join();
}

void TableLoader::Start(const std::string& path) {
    Cancel();
    const std::uint64_t generation = ++m_generation;
    m_loading = true;
    QPointer<TableLoader> self(this);
    m_threads.emplace_back([self, path, generation] {
        auto loaded = std::make_unique<LoadedTable>();
        loaded->path = path;
        loaded->result = loaded->document.Load(path);
        // The loader outlives its threads (its destructor joins them), so `self` is valid
        // here; the queued call runs on the loader's thread, where it may already be gone.
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, loaded = std::shared_ptr<LoadedTable>(std::move(loaded))]() mutable {
                if (self.isNull()) return;
                self->Deliver(generation, std::make_unique<LoadedTable>(std::move(*loaded)));
            },
            Qt::QueuedConnection);
    });
}

void TableLoader::Cancel() {
    ++m_generation;  // whatever the read going delivers is dropped
    m_loading = false;
}

void TableLoader::Deliver(std::uint64_t generation, std::unique_ptr<LoadedTable> loaded) {
    if (generation != m_generation) return;
    m_loading = false;
    m_result = std::move(loaded);
    emit finished();
}
