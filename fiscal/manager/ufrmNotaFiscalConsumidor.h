#pragma once
// The NFC-e of one sale of a shop on the fiscal manager's route: generate a
// row, send it, consult it, open its DANFE, cancel it or void its number
// through the manager's cloud. Each button acts only on rows in the
// situation it serves.
#include "NFCe.h"
#include "core/ufrmSimples.h"
#include "fiscal/NFCeVenda.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>
#include <optional>

class TfrmNotaFiscalConsumidor : public TfrmSimples {
    Q_OBJECT
    Q_PROPERTY(int idVenda MEMBER idVenda)
    Q_PROPERTY(int idLoja MEMBER idLoja)
public:
    explicit TfrmNotaFiscalConsumidor(QWidget* parent = nullptr);
    ~TfrmNotaFiscalConsumidor() override;

    int idVenda = 0;
    int idLoja = 0;
    // The screen's NFC-e client (tests hand one pointed at a fake cloud).
    std::unique_ptr<manager::TNFCe> NF;

    // Whether an authorised NFC-e of the sale still has no stock movement.
    bool VerificaEmissao();
    void PreencheLista();

    void btnGerarClick();
    void btnEnviarClick();
    void btnConsultarClick();
    void btnImprimirClick();
    void btnCancelarClick();
    void btnInutilizarClick();

    QLabel* lblTitulo;
    // Shown while the NFC-e go out in homologation (no fiscal value).
    QLabel* lblAmbiente;
    QTreeWidget* lsvEmissoes;
    QPushButton* btnGerar;
    QPushButton* btnEnviar;
    QPushButton* btnConsultar;
    QPushButton* btnImprimir;
    QPushButton* btnCancelar;
    QPushButton* btnInutilizar;

    enum Coluna { colVenda = fiscal::colNFCeVenda, colStatus, colNumero, colSerie, colChave };

protected:
    void FormShow() override;

private:
    struct Linha {
        int idNFC = 0;
        int idSituacao = 0;
        QString cdNFC, cdSerie, chNFC;
    };
    // The selected row; none shows "Nenhum registro selecionado!".
    std::optional<Linha> selecionada();
    // The selected row when it has an access key (only such a row can be
    // asked about or printed); otherwise says why not.
    std::optional<Linha> linhaComChave();
};
