#pragma once
#include "Caixa.h"
#include "CodigoCarne.h"
#include "PainelPagamento.h"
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
namespace db {
class Query;
}

// The cash desk of a store: a booklet is loaded by its code, the look-up or
// its scanned barcode; the oldest open instalment is paid with one or more
// methods in one posting; the receipt is offered and the booklet shown again.
class TfrmBaixaFaturas : public TfrmSimples,
                         public recebiveis::QuadroCarne,
                         public recebiveis::PainelPagamento {
    Q_OBJECT
public:
    explicit TfrmBaixaFaturas(QWidget* parent = nullptr);

    // ---- state
    QDateTime DataServidor;
    int idFormaDinheiro = 0;
    int Vendedor = 0;

    // ---- controls
    QComboBox* cmbVendedor;
    QLineEdit* edtCodigoBarras;
    QToolButton* BtnLocaliza;
    QGroupBox* gbFatura;
    QLineEdit* edtAutorizacao;
    QLineEdit* edtNSU;
    TFloatEdt* edtRecebidoForma;
    QPushButton* Adicionar;
    QTreeWidget* lsvPagamentos;
    QLineEdit* edtTotal;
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

    QList<recebiveis::LinhaPagamento> m_linhas;
    qint64 m_id = 0;   // the sale or duplicata loaded
    QString m_cdCarne; // the booklet loaded
};
