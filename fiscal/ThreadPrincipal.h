#pragma once
// Fiscal operations run on a worker thread behind the wait form while the
// database connection and every window belong to the main thread. Work that
// touches either is handed to the main thread here and waited for; its
// result or its exception comes back to the worker. On the main thread the
// work simply runs.
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <exception>
#include <optional>
#include <type_traits>

namespace fiscal {

inline bool NaThreadPrincipal() {
    return !QCoreApplication::instance() ||
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

template <class F>
auto NaPrincipal(F&& trabalho) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if (NaThreadPrincipal()) return trabalho();
    std::exception_ptr erro;
    if constexpr (std::is_void_v<R>) {
        QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [&] {
                    try {
                        trabalho();
                    } catch (...) {
                        erro = std::current_exception();
                    }
                },
                Qt::BlockingQueuedConnection);
        if (erro) std::rethrow_exception(erro);
    } else {
        std::optional<R> resultado;
        QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [&] {
                    try {
                        resultado.emplace(trabalho());
                    } catch (...) {
                        erro = std::current_exception();
                    }
                },
                Qt::BlockingQueuedConnection);
        if (erro) std::rethrow_exception(erro);
        return std::move(*resultado);
    }
}

} // namespace fiscal
