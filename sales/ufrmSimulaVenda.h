#pragma once
#include "core/ufrmSimples.h"
#include "platform/db/Currency.h"

#include <QDate>
#include <QDateTime>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class TFloatEdt;
namespace db {
class Query;
}

// The checkout of a sale on the fiscal-manager route: the payment lines with
// their card state, the instalment preview and the remainder; "Finalizar"
// issues the coupon behind the route's wait form and, when the instalments do
// not exist yet, posts them and marks the sale invoiced.
//
// Also used unshown to post a sale's instalments: set the sale fields, then
// MontaFormasPagamento, MontaVisualizacaoParcelas and LancaFaturas.
class TfrmSimulaVenda : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmSimulaVenda(QWidget* parent = nullptr);
    ~TfrmSimulaVenda() override;

    // ---- set by the creator
    int idVenda = 0;
    QDate dtVenda;
    Currency Valor; // the sale value less its discount
    int UsuarioVenda = 0;
    int LojaVenda = 0;
    int qtProdutos = 0;
    bool flFaturado = false; // the instalments exist already
    Currency Credito;
    // ---- set by the form
    QDateTime dtServidor;

    // The payment methods with a fixed role here.
    static constexpr int FormaVencimentoNaVenda = 101;
    static constexpr int FormaDinheiro = 1;

    QTreeWidget* lsvForma;
    QTreeWidget* lsvParcelas;
    QLineEdit* medtDataVenda;
    TFloatEdt* fedtVenda;
    TFloatEdt* fedtRestante;
    QPushButton* btnEnvio;
    QPushButton* btnCancela;
    QPushButton* btnGrava;
    db::Query* qryFormasPagamento;

    enum ColunaForma {
        colForma,
        colVencimento,
        colQt,
        colParcela,
        colTotal,
        colStatus,
        colAutorizacao,
        colNSU,
        colFila,
        colResposta,
        colValorDesconto
    };

    void MontaFormasPagamento();
    void MontaVisualizacaoParcelas();
    // Posts the instalments in one transaction; an error is shown and leaves
    // nothing. True when they were written.
    virtual bool LancaFaturas();
    // Marks the sale invoiced; true when one row changed.
    bool InsereFaturamento(int idVendaFaturada);
    // Issues the coupon; true when it was issued.
    virtual bool EmiteCupom();
    // What the lines still owe of the sale's value (negative when they exceed it).
    Currency Restante() const;

    virtual void btnGravaClick();
    void btnEnvioClick();
    void btnCancelaClick();

protected:
    void FormShow() override;
    void FormKeyDown(QKeyEvent* e) override;
    virtual bool rotaENotas() const { return false; }
    // The sale's valid coupon on the form's route (0 when none).
    int cupomEmitido();
    // The rest of "Finalizar" after the checks: the coupon (unless a previous
    // press already issued it), the instalments, the mark, closing with OK.
    void conclui();
    QString mensagemSaida;

private:
    void AlteraValores();
    Currency m_informado;
};

// The checkout of the eNotas route: card data typed on "Emitir", the gateway's
// wait form (Shift-click shows its debug display) and the instalments posted
// as the sale form generates them.
class TfrmSimulaVenda_ENotas : public TfrmSimulaVenda {
    Q_OBJECT
public:
    explicit TfrmSimulaVenda_ENotas(QWidget* parent = nullptr);

    QString dsIdEmpresaENotas;
    bool PressionouShift = false;

    bool LancaFaturas() override;
    bool EmiteCupom() override;
    void btnGravaClick() override;

protected:
    bool rotaENotas() const override { return true; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FormClose(QCloseEvent* e) override;
};
