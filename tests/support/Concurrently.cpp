#include "Concurrently.h"
#include "platform/db/Exception.h"

#include <QMutex>
#include <barrier>
#include <thread>
#include <vector>

QStringList runConcurrently(const db::ConnectionSettings& settings, int threads,
                            const std::function<void(db::Connection&, int index)>& work) {
    QStringList errors;
    QMutex mutex;
    std::barrier start(threads);
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) {
        pool.emplace_back([&, i] {
            QString error;
            try {
                db::Connection c;
                c.setSettings(settings);
                c.Open();
                start.arrive_and_wait();
                work(c, i);
            } catch (const std::exception& e) {
                error = ivelo::exceptionMessage(e);
            }
            QMutexLocker lock(&mutex);
            if (!error.isEmpty()) errors << error;
        });
    }
    for (auto& t : pool) t.join();
    return errors;
}
