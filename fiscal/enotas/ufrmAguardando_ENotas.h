#pragma once
// The wait form of the eNotas route: the fiscal wait form with the coupon
// operations of the gateway (emission and cancellation), run on a worker
// thread while the form shows their steps.
#include "Gateway.h"
#include "LeituraNFCe.h"
#include "fiscal/manager/ufrmAguardando.h"

class TfrmAguardando_ENotas : public TfrmAguardando {
    Q_OBJECT
public:
    explicit TfrmAguardando_ENotas(
            QWidget* parent = nullptr,
            enotas::Configuracao config = enotas::Configuracao::Instalacao());

    // Shows the send's diagnostic trace (where the installation allows it).
    bool Debugar = false;
    // The on-line IBPT estimate handed to the coupon client.
    enotas::ConsultaIBPTFn ConsultaIBPT;

    // Run on the worker thread; the result is also left in Local->flEmitiu
    // and Local->flCancelou.
    bool Emitir(int idVenda, const QString& dsEmail, const QString& dsIdEmpresaENotas);
    bool Cancelar(const QString& idCupomENotas, int idCupomFiscal, int idVenda,
                  const QString& dsEmail, const QString& Motivo, const QString& dsIdEmpresaENotas);

    // What a caller does: the operation on a worker thread, the form shown
    // modally until "OK", the result once the worker ended.
    bool ExecutaEmissao(int idVenda, const QString& dsEmail, const QString& dsIdEmpresaENotas);
    bool ExecutaCancelamento(const QString& idCupomENotas, int idCupomFiscal, int idVenda,
                             const QString& dsEmail, const QString& Motivo,
                             const QString& dsIdEmpresaENotas);

private:
    enotas::Configuracao m_config;
};
