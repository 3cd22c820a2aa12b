#pragma once
#include "core/ufrmSimples.h"
#include "platform/db/Currency.h"

#include <QDate>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TFloatEdt;
class TIntegerEdt;
namespace db {
class Query;
}

// One payment line of a sale: cash, card or instalments on credit (F3, F4,
// F5), the method, the terminal of a card, the instalments, the line's value
// and first due date, and the card's codes when the method asks for them.
// The caller sets what remains to be paid and the customer (whose credit
// from earlier sales is offered), shows it modally and, on mrOk, records
// `Escolhida`.
class TfrmAdicionaFormaPagamento : public TfrmSimples {
    Q_OBJECT
public:
    explicit TfrmAdicionaFormaPagamento(QWidget* parent = nullptr);

    // Financing, accepted on a sale below its table prices only with OpFinanceiraNaoTabelado.
    static constexpr int FormaFinanceira = 100;
    static constexpr int OpFinanceiraNaoTabelado = 100000235;
    static constexpr int TipoFormaCredito = 6;

    // ---- inputs
    void setRestante(Currency restante);
    Currency Restante() const { return m_restante; }
    int idPessoa = 0;
    bool flVendaAbaixoValorTabela = false;

    // ---- the entry, filled when the dialog closes with OK
    struct Escolha {
        int idFormaPagamento = 0;
        int idTipoForma = 0;
        double prcDesconto = 0;
        int idVendaCredito = 0; // a credit method: the sale that holds the credit
        Currency vlCredito;     // ... and the credit it holds
        QDate vencimento;
        int parcelas = 0;
        Currency valor; // the line's total
        int idMaquineta = 0;
        QString autorizacao, nsu;
    };
    Escolha Escolhida;

    // The kind being entered: 1 cash, 2 card, 3 instalments; 0 while switching.
    int Operacao = 0;
    int idAdministradora = 0;
    bool PermissaoIncluirFinanceiraNaoTabelado = false;

    QRadioButton* rbDinheiro;
    QRadioButton* rbCartao;
    QRadioButton* rbPrazo;
    QComboBox* cmbForma;
    QLineEdit* edtRede;
    QLineEdit* edtBandeira;
    QDateEdit* dedtVencimento;
    QComboBox* cmbMaquineta;
    QLineEdit* edtautorizacao;
    QLineEdit* edtNSU;
    TIntegerEdt* iedtParcelas;
    TFloatEdt* fedtValor;
    TFloatEdt* fedtTotal;    // "PARCELA": one instalment
    TFloatEdt* fedtRestante; // what remains to be paid, shown
    QPushButton* btnAdicionar;
    QPushButton* btnCancelar;

    // The methods offered for the kind, one row per combo item after the caption.
    db::Query* qryDados;

    // The fee (percent) of a method in the user's shop for an instalment count; 0 without one.
    static double RetornaTaxaMaquineta(int idForma, int qtParcelas);

    void EscolheTipo(int tipo);
    void btnAdicionarClick();

protected:
    void FormShow() override;
    void FormKeyDown(QKeyEvent* e) override;

private:
    void MontaFormas(int tipo);
    void LimpaCampos(int tipo);
    void cmbFormaChange();
    void CalculaParcela();
    // Positions qryDados on the chosen method's row; false when none is chosen.
    bool LinhaEscolhida();
    Currency valorDigitado() const;

    Currency m_restante;
    db::Query* qryMaquinetas;
};
