#pragma once
#include "platform/db/Currency.h"

#include <QWidget>

class QDate;
class QLabel;
class QPushButton;
class QTreeWidget;
class TFloatEdt;
class TVendaCabecalho;
namespace db {
class Query;
}

// The "Pagamento" tab of the sale: the payment lines entered through the
// add-payment dialog until they cover the sale's total, which then generates
// the instalments (outside correction mode). Totals are kept as numbers, each
// line's to the cent; the procedure that writes a line checks the remainder
// and the store credit again.
class TVendaPagamentosAba : public QWidget {
    Q_OBJECT
public:
    explicit TVendaPagamentosAba(TVendaCabecalho& venda, QWidget* parent = nullptr);

    static constexpr int OpRemoverPagamento = 100000085;

    TFloatEdt* fedtTotalVenda;
    TFloatEdt* fedtTotalInformado;
    TFloatEdt* fedtResto;
    QTreeWidget* lsvForma;
    QLabel* lblTotalFormas;
    QPushButton* btnRemover;
    QPushButton* btnAdicionar;
    // The sale's payment lines, as the list and the checkouts show them.
    db::Query* qryFormasPagamento;

    // Reloads the sale's payment lines and what remains to pay.
    void Monta();
    // What the lines pay, each line to the cent.
    Currency TotalInformado();
    void AtualizaRestante();
    // The new line's key; 0 when the database refused it (it re-checks the
    // remainder and the credit the line spends).
    int InsereFormaPagamento(int idFormaPagamento, int qtParcela, const QDate& dtVencimento,
                             Currency vlParcela, double prcDesconto, double vlTaxaMaquineta,
                             int idMaquineta, const QString& cdAutorizacao, const QString& cdNSU,
                             int idVendaCredito);
    bool RemoveFormaPagamento(int idVendaFormaPagamento, const QString& forma,
                              const QString& motivo);
    void btnAdicionarClick();
    void btnRemoverClick();

private:
    void montaTela();
    // Refused while the sale's coupon stands, unless a correction lifts it.
    bool recusaPorCupom(const QString& mensagem);
    // The line the add-payment dialog gives, written; false when the user gave up.
    void adicionaLinha(Currency restante);

    TVendaCabecalho& m_venda;
};
