#pragma once
#include "Acordos.h"
#include "AlvoAcordo.h"
#include "QuadroAlvo.h"
#include "core/ufrmSimples.h"

#include <QHash>
#include <QMap>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TFloatEdt;
class TIntegerEdt;

// Renegotiates every open instalment of one sale or duplicata: the interest
// owed today, a discount within the user's caps, the new instalments built
// method by method, and the agreement saved as one action. Callers that
// preset the target set the properties below before showing it modally and
// read flAcordoEfetuado afterwards.
class TfrmAcordo : public TfrmSimples, public recebiveis::QuadroAlvo {
    Q_OBJECT
    Q_PROPERTY(bool flCadVenda MEMBER flCadVenda)
    Q_PROPERTY(bool flVenda MEMBER flVenda)
    Q_PROPERTY(int idVenda MEMBER idVenda)
    Q_PROPERTY(int idDuplicata MEMBER idDuplicata)
    Q_PROPERTY(bool flAcordoEfetuado MEMBER flAcordoEfetuado)
public:
    explicit TfrmAcordo(QWidget* parent = nullptr);

    // ---- caller interface
    bool flCadVenda = false;
    bool flVenda = true;
    int idVenda = 0;
    int idDuplicata = 0;
    bool flAcordoEfetuado = false;

    // ---- state
    int idStatusAdimplencia = 0;
    int idTipoVenda = 0;
    int nnQtdDiasVencimentoQA = 0;
    // Payment entries by the order they were added in.
    QMap<int, recebiveis::EntradaAcordo> FormasParcelamento;

    // ---- controls
    QDateEdit* dtpAcordo;
    TFloatEdt* fedtDesconto;
    QComboBox* cmbFuncionario;
    QLineEdit* edtObservacao;
    QComboBox* cmbFormaPagamento;
    TFloatEdt* fedtVlRestante;
    TFloatEdt* fedtVlForma;
    TFloatEdt* fedtVlAcressimo;
    TIntegerEdt* iedtQtParcelas;
    QDateEdit* dtpPrimeiroVencimento;
    QPushButton* btnIncluirParcela;
    QPushButton* BitBtn1;
    QTreeWidget* lsvVisualizacao;
    QPushButton* btnOutraContrato;
    QPushButton* btnCancela;
    QPushButton* btnGrava;

    // ---- actions
    void btnOutraContratoClick();
    void cmbFormaPagamentoChange();
    void btnIncluirParcelaClick();
    void BitBtn1Click();
    void fedtDescontoChange();
    void fedtVlRestanteDblClick();
    void btnGravaClick();
    void btnCancelaClick();

    // What the view holds, as saved.
    const QList<recebiveis::ParcelaSimulada>& Simulacao() const { return m_simulacao; }
    const recebiveis::AlvoAcordo& Alvo() const { return m_alvo; }
    Currency Restante() const;
    Currency RestanteDosValores() const;
    Currency Acrescimos() const;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Asks for the target (unless preset) and loads it; false when the lookup was left.
    bool CarregaAlvo();
    void MontaFuncionarios();
    void MontaFormasPagamento();
    void MontaVisualizacao();
    void LimpaEntrada();
    void HabilitaControles(bool habilita);
    // Checks the discount against the caps; a refused one is shown and reset to 0.
    bool VerificaDesconto();
    bool Grava();

    struct Forma {
        int idTipoVenda = 0;
        bool flEmiteCarne = false;
    };
    QHash<int, Forma> m_formas;
    recebiveis::AlvoAcordo m_alvo;
    QList<recebiveis::ParcelaSimulada> m_simulacao;
    bool m_verificandoDesconto = false;
};
