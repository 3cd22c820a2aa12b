#pragma once
// The program's wait indicator for calls to outside services made on the
// main thread (platform/net/Espera.h): after a second, a small window over
// the program says what is awaited and offers "Cancelar" while stopping is
// safe; once the request has gone out it says so and the call is awaited.
#include "platform/net/Espera.h"

#include <QPointer>
#include <QString>
#include <functional>

class QDialog;
class QLabel;
class QPushButton;

class TIndicadorEspera : public net::IndicadorEspera {
public:
    TIndicadorEspera();
    ~TIndicadorEspera() override;

    void mostra(const QString& oQue, const std::function<void()>& cancela) override;
    void atualiza(bool podeCancelar) override;
    void esconde() override;

    // The window while it shows (tests press its button).
    QDialog* janela() const { return m_janela; }

private:
    QPointer<QDialog> m_janela;
    QLabel* m_texto = nullptr;
    QLabel* m_aviso = nullptr;
    QPushButton* m_cancelar = nullptr;
    std::function<void()> m_cancela;
    bool m_cancelado = false;
};
