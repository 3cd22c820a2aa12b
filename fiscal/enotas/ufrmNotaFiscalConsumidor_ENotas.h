#pragma once
// The NFC-e rows of one sale of an eNotas store: generate a row, send it,
// consult it, open its DANFE, cancel it or void its number through the
// gateway. Each button acts only on rows in the situation it serves.
#include "Gateway.h"
#include "core/ufrmSimples.h"
#include "fiscal/NFCeVenda.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

class TfrmNotaFiscalConsumidor_ENotas : public TfrmSimples {
    Q_OBJECT
    Q_PROPERTY(int idVenda MEMBER idVenda)
    Q_PROPERTY(int idLoja MEMBER idLoja)
public:
    explicit TfrmNotaFiscalConsumidor_ENotas(QWidget* parent = nullptr);

    int idVenda = 0;
    int idLoja = 0;
    // Where the gateway is; the installation's settings unless a test sets it.
    enotas::Configuracao Config;

    // Whether an authorised NFC-e of the sale still has no stock movement.
    bool VerificaEmissao();
    void PreencheLista();

    void btnGerarClick();
    void btnEnviarClick();
    void btnConsultarClick();
    void btnImprimirClick();
    void btnCancelarClick();
    void btnInutilizarClick();

    // Shortest and longest justification of a void.
    static constexpr int MinimoJustificativa = 15;
    static constexpr int MaximoJustificativa = 255;

    QLabel* lblTitulo;
    QTreeWidget* lsvEmissoes;
    QPushButton* btnCancelar;
    QPushButton* btnInutilizar;
    QPushButton* btnEnviar;
    QPushButton* btnGerar;
    QPushButton* btnConsultar;
    QPushButton* btnImprimir;

    // Columns of the list; the last holds the gateway id and is hidden.
    enum Coluna {
        colVenda = fiscal::colNFCeVenda,
        colStatus,
        colNumero,
        colSerie,
        colChave,
        colEmpresa = fiscal::colNFCeProxima,
        colIdNota
    };

protected:
    void FormShow() override;

private:
    struct Linha {
        int idNFC = 0;
        int idSituacao = 0;
        QString cdNFC, cdSerie, empresa, dsIDNota;
    };
    std::optional<Linha> selecionada() const;
    std::optional<Linha> linhaNaGateway();
    // Runs a gateway action with the button reading "Aguarde..." meanwhile.
    void aguardando(QPushButton* b, const std::function<void()>& acao);
    bool empresaDefinida(const Linha& l);
    // The justification of a void: asked, trimmed, length checked.
    std::optional<QString> justificativa(const QString& titulo, const QString& prompt,
                                         const QString& cancelado);
};
