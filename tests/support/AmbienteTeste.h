#pragma once
// Environment settings of one test (the program reads its settings from the
// environment first), put back as they were when the object goes.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QtGlobal>
#include <optional>

class AmbienteTeste {
public:
    AmbienteTeste() = default;
    AmbienteTeste(const AmbienteTeste&) = delete;
    AmbienteTeste& operator=(const AmbienteTeste&) = delete;
    void define(const char* nome, const QByteArray& valor) {
        if (!m_antes.contains(nome))
            m_antes.insert(nome, qEnvironmentVariableIsSet(nome) ? std::optional(qgetenv(nome))
                                                                 : std::nullopt);
        qputenv(nome, valor);
    }
    ~AmbienteTeste() {
        for (auto it = m_antes.cbegin(); it != m_antes.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

private:
    QMap<QByteArray, std::optional<QByteArray>> m_antes;
};
