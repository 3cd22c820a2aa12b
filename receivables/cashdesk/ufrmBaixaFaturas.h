#pragma once
#include "Caixa.h"
#include "CodigoCarne.h"
#include "QuadroCarne.h"
#include "core/ufrmSimples.h"
#include "platform/db/Currency.h"
#include "receivables/ledger/Carne.h"

#include <QDateTime>
#include <QHash>

class QComboBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

class TFloatEdt;
namespace db { class Query; }

// The cash desk of a store: a booklet is loaded by its code, the look-up or
// its scanned barcode; the oldest open instalment is paid with one or more
// methods in one posting; the receipt is offered and the booklet shown again.
class TfrmBaixaFaturas : public TfrmSimples, public recebiveis::QuadroCarne {
    Q_OBJECT
public:
    explicit TfrmBaixaFaturas(QWidget* parent = nullptr);

    // ---- state
    Currency vlTotal;     // value of the selected instalment
    Currency vlDesconto;  // discount as last accepted
    QDateTime DataServidor;
    int qt = 0;
    int idFormaDinheiro = 0;
    int Vendedor = 0;
    QHash<int, double> FormasPagamento;
    bool flFaturaVencida = false;

    // ---- controls
    QComboBox* cmbVendedor;
    QLineEdit* edtCodigoBarras;
    QToolButton* BtnLocaliza;
    QGroupBox* gbFatura;
    QComboBox* cmbFormaPagamento;
    QLineEdit* edtAutorizacao;
    QLineEdit* edtNSU;
    TFloatEdt* edtRecebidoForma;
    QPushButton* Adicionar;
    QTreeWidget* lsvPagamentos;
    QLineEdit* edtTotal;
    TFloatEdt* fedtJuros;
    TFloatEdt* fedtDesconto;
    TFloatEdt* fedtTotalReceber;
    TFloatEdt* fedtRecebido;
    QPlainTextEdit* mmoTroco;
    QFrame* shpBaixar;
    QPushButton* btnConfirma;

    // Loads the booklet of a code ("1234-1").
    void MontaFaturas(const QString& cdCarne);
    void edtCodigoBarrasKeyDown();
    void cmbFormaPagamentoChange();
    void fedtDescontoChange();
    void AdicionarClick();
    void RemovePagamento();
    void fedtRecebidoChange();
    void btnConfirmaClick();

    // The lines entered and the instalment being paid.
    const QList<recebiveis::LinhaPagamento>& Linhas() const { return m_linhas; }
    Currency TotalReceber() const;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MontaFormasPagamento();
    void MontaVendedores(int idVendedor, bool venda);
    void lsvFaturasChange();
    void AtualizaTotal();
    void LimpaCarne();
    void LimpaPagamentos();
    bool GravaBaixa();
    bool formaCartao() const;

    db::Query* qryDados;
    QHash<int, int> m_tipoVenda; // idTipoVenda per method
    QList<recebiveis::LinhaPagamento> m_linhas;
    qint64 m_id = 0;      // the sale or duplicata loaded
    QString m_cdCarne;    // the booklet loaded
};
