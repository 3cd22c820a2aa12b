#pragma once
#include "core/ufrmSimples.h"

#include <QDateTime>
#include <QSet>

class DBGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TAbaCobranca;
class TAbaScript;
class TAbaFeedback;
class TIntegerEdt;
namespace db {
class Query;
}
namespace posvenda {
struct VendaAtendimento;
}

// The post-sale call centre: the sales to call, filtered by store, unit,
// code, post-sale status, dissatisfaction, feedback and date; the customer's
// data for the call, the sale's instalments and its history. Opened from the
// menu, or modally by the main window in reminder mode (flNotificando), where
// the list holds the sales of the user's stores with a collection reminder
// due today.
class TfrmRelacionamentoCliente : public TfrmSimples {
    Q_OBJECT
    Q_PROPERTY(bool flNotificando MEMBER flNotificando)
public:
    explicit TfrmRelacionamentoCliente(QWidget* parent = nullptr);

    bool flNotificando = false;

    QTabWidget* PGC;
    QWidget* tbsLista;
    TAbaScript* tbsScript;
    TAbaFeedback* tbsFeedback;
    QWidget* tbsFaturas;
    TAbaCobranca* tbsCobranca;
    QWidget* tbsHistorico;

    // "Lista"
    QComboBox* cmbLoja;
    QComboBox* cmbUnidade;
    QCheckBox* chkAtendimento;
    TIntegerEdt* iedtVenda;
    QToolButton* btnProcuraVenda;
    QComboBox* cmbStatus;
    QCheckBox* chkInsatisfacao;
    QComboBox* cmbFeedback;
    QCheckBox* chkFiltroData;
    QLineEdit* edtInicio;
    QLineEdit* edtFinal;
    QPushButton* Button1; // "Localizar"
    DBGrid* dbgVendas;
    db::Query* qryVendas;

    // "Script": the customer's data for the call.
    QGroupBox* gbCliente;
    QLineEdit* edtCodigo;
    QLineEdit* edtDataVenda;
    QLineEdit* edtSexo;
    QLineEdit* edtNome;
    QLineEdit* edtCPF;
    QLineEdit* edtFavorecido;
    QLineEdit* edtCelular1;
    QLineEdit* edtEmail;
    QLineEdit* edtTelefoneFixo;
    QLineEdit* edtCelular2;

    QTreeWidget* lsvFaturas;
    QTreeWidget* lsvHistorico;

    // The current sale (idVenda of the selected row).
    int ChaveID = 0;

    void MontaLojasUsuario();
    void MontaUnidadesLoja();
    void MontaStatusPosVenda();
    void MontaVendas();
    void MontaGradeVendas();
    void MontaDadosCliente();
    void MontaFaturasVenda();
    void MontaHistoricoVenda();
    void Button1Click();
    void btnProcuraVendaClick();
    // Whether the user may leave the current tab: the list open with rows and no call in progress.
    bool PGCChanging();

protected:
    void FormShow() override;

private:
    void aoMudarAba(int indice);
    posvenda::VendaAtendimento vendaAtendimento() const;
    // Sales negotiated from this window since the list was read.
    QSet<int> m_negociadas;
    void selecionaVenda();
};
