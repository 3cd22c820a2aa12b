#pragma once
#include "GravacaoNFe.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TDecimalEdt;
class TNotaFiscalCabecalho;
namespace db {
class Query;
}

// The "CONFIG. NFe" tab of the NF-e being edited: the additional data, the
// document a return refers to (its key, checked and looked up among the
// chain's documents, and the store credit it gives), the freight modality,
// the payment kind and the note's totals as its items give them.
class TNotaFiscalConfig : public QWidget {
    Q_OBJECT
public:
    explicit TNotaFiscalConfig(TNotaFiscalCabecalho& nota, QWidget* parent = nullptr);
    ~TNotaFiscalConfig() override;

    // What a new note starts with: freight modality 6 (no transport) and
    // payment kind 17 (no payment).
    static constexpr int ModalidadeFretePadrao = 6;
    static constexpr int FormaPagamentoPadrao = 17;

    // The note's items, whose totals this tab shows.
    std::function<const nfe::ProdutosNota&()> Itens;
    // The kind of the document a return refers to; 0 while none is found.
    int cdTipoDoc = 0;

    QPlainTextEdit* mmoInfAdicionais;
    TDecimalEdt* edtDescontoNota;
    QLabel* lblChave;
    QLineEdit* edtChave;
    QLabel* imgChaveValida;
    QLabel* imgChaveInvalida;
    QLabel* lblTipoDoc;
    QComboBox* cmbTipoDoc;
    QLabel* lblCredito;
    TDecimalEdt* edtCredito;
    QComboBox* cmbModalidadeFrete;
    QComboBox* cmbFormaPagamento;
    QGroupBox* grpImposto;
    TDecimalEdt *edtBaseICMSNota, *edtVlICMS, *edtVlFCP, *edtVlFCPST, *edtTotalProdutos,
            *edtTotalNota, *edtTotalIPI, *edtVlFrete, *edtVlOutros, *edtVlICMSST, *edtVlSeguro;

    // The settings of a new note.
    void Limpa();
    // A stored note's freight and additional data (its items come next: a
    // return's freight is theirs).
    void Mostra(double vlFrete, const QString& dsInfAdicionais);
    // Its freight modality, payment kind and, for a return, the document it
    // refers to and the credit it gives.
    void MostraPagamento(int idModalidadeFrete, int idTipoForma, const QString& chDoc,
                         double vlCredito);
    // A CFOP applied: a return's freight is its items' and it asks for a document.
    void AplicaCFOP();
    // The tab comes to the front: the totals, and the document fields a return uses.
    void AoMostrar();
    void CalculaTotais();
    // A return's freight is its items'.
    void FreteDaDevolucao();
    void MontaModalidadeFrete(int id);
    void MontaFormaPagamento(int id);
    void edtChaveChange();
    void LocalizaChaveDocumento();
    // A return refers to a document found; false after the refusal.
    bool Valida();
    // What the tab holds of the note to save.
    void PreencheNota(nfe::NotaNFe& n) const;

private:
    TDecimalEdt* decimal(const char* nome, const QString& dica, int casas = 2, bool leitura = true);
    void montaImposto();

    TNotaFiscalCabecalho& m_nota;
    db::Query* m_qry;
    bool m_modalidadesMontadas = false;
    bool m_formasMontadas = false;
};
