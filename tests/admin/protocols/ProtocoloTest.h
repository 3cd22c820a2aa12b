#pragma once
#include "IveloTest.h"

#include <QDateTime>
#include <QTest>

// A logged-in user linked to a corporate user, the server clock fixed, and
// tickets written straight into the corporate tables.
class ProtocoloTest : public IveloTest {
protected:
    void SetUp() override;

    // A ticket to write; the setters chain: Protocolo("X").estado(4, 6).em(quando).
    struct Protocolo {
        explicit Protocolo(QString t = QStringLiteral("IMPRESSORA")) : titulo(std::move(t)) {}
        Protocolo& estado(int s, int p = 1) {
            solicitacao = s;
            producao = p;
            return *this;
        }
        Protocolo& em(const QDateTime& d) {
            quando = d;
            return *this;
        }
        Protocolo& de(int idSolicitante) {
            solicitante = idSolicitante;
            return *this;
        }
        Protocolo& lida() {
            rejeicaoLida = true;
            return *this;
        }
        QString titulo;
        int solicitacao = 1; // request state
        int producao = 1;    // work state
        QDateTime quando;    // default: the fixed clock
        int solicitante = 0; // default: the fixture's corporate user
        bool rejeicaoLida = false;
    };

    // A corporate user (person and user rows); returns its key.
    int criaUsuarioCorporativo(const QString& nome);
    int criaProtocolo(const Protocolo& p);
    int criaHistorico(int idProtocolo, const QString& texto, const QDateTime& quando, int idUsuario,
                      const QVariant& idEquipamento = {});
    // One value of a ticket's row.
    QVariant campo(int idProtocolo, const QString& coluna);
    int conta(const QString& tabela, const QString& filtro = {}, Binds valores = {});

    const QDateTime agora{QDate(2024, 5, 2), QTime(14, 30)};
    int idCorporativo = 0;
};
