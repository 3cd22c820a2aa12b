#pragma once
#include "Solicitacao.h"
#include "core/SolicitacaoLentes.h"
#include "core/ufrmSimples.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"

#include <array>

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TAbasSolicitacao;
class TButtonedEdit;
class TFloatEdt;
class TLabelClicavel;

enum class TOpe { Inserindo, Atualizando, Visualizando, Deletando };

// The lens order of a sale: the prescription, measures, frame and lenses the
// laboratory works from, kept as an OS that moves through the workflow of its
// store. Opened by the sale form to start one, and by the laboratory's work
// lists to view or change one (Ope and ChaveID set before it is shown).
// It closes with OK only when the OS was saved.
class TfrmSolicitacaoLentes : public TfrmSimples, public ISolicitacaoLentes {
    Q_OBJECT
public:
    explicit TfrmSolicitacaoLentes(QWidget* parent = nullptr);

    TOpe Ope = TOpe::Inserindo;
    int ChaveID = 0; // the OS; 0 while inserting
    int idVenda = 0;
    int idLojaOS = 0; // the OS's store: its workflow is the OS's
    int idMedico = 0;
    int idImagemLente = 0;
    int idUsuarioSolicita = 0;
    int idAtividadeAnterior = 0; // the OS's step when loaded

    QTabWidget* pgcSolicitacao;
    QWidget* tbsDados;
    QWidget* pnlDadosSolicitacao;
    QWidget* pnlReceita;
    QWidget* pnlMedidas;
    QWidget* pnlRodape;
    // OD/OE far, then OD/OE near: esférico, cilíndrico, eixo, D. N. P.
    std::array<QLineEdit*, 16> edtReceita;
    QLineEdit* edtodlDP;
    QLineEdit* edtoelDP;
    TFloatEdt* edtAdicao;
    // Ponte, AM, AH, AV, DP, CO, ALT, D. BLOCO.
    std::array<TFloatEdt*, 8> edtMedidas;
    TFloatEdt* edtPonte;
    TFloatEdt* edtAM;
    TFloatEdt* edtAH;
    TFloatEdt* edtDP;
    TFloatEdt* edtDbloco;
    TLabelClicavel* imgLente;
    QLineEdit* edtComprador;
    QLineEdit* iedtVenda;
    QDateEdit* dedtConsulta;
    TButtonedEdit* bedtMedico;
    QLineEdit* edtPaciente;
    QComboBox* cmbArmacao;
    QComboBox* cmbLente;
    QLineEdit* edtNFe;
    QDateEdit* dtPrevisao;
    QPlainTextEdit* mmoObservacoes;
    QLineEdit* edtNnOS;
    QComboBox* cmbAtividadeCentro;
    QLineEdit* edtEvento;
    QPushButton* btnConfirma;
    QAction* ImprimirSolicitacao;
    TAbasSolicitacao* Abas;
    report::Report frxSolicitacao;

    // Says, before anything is typed, what the sale's store still needs: a
    // workflow (false: the order cannot start) and a lens-type picture to
    // choose (offered to register over the sale, then the order starts).
    bool IniciaInclusao(const NovaSolicitacaoLentes& dados) override;
    void IniciaVisualizacao(int idOS) override;
    // Hides "ALTERAÇÂO DOS PRODUTOS" (the tracking form opens the order without it).
    void OcultaAlteracaoProdutos();

    void MontaSolicitacao(int id);
    void MontaProdutos();
    void MontaArmacoes(int id);
    void MontaLentes(int id);
    void MontaStatusSolicitacao(qint64 idAtividadeCentro);

    void bedtMedicoRightButtonClick();
    void imgLenteClick();
    void btnConfirmaClick();
    void btnAlterarProdutosClick();
    void ImprimirSolicitacaoExecute();

    // "Dr. " or "Dra. " + name + " - " + the CRM, or the CBO when there is no CRM.
    static QString TextoMedico(const QString& nome, const QVariant& flMasculino, const QString& crm,
                               const QString& cbo);

protected:
    void FormShow() override;
    void FormClose(QCloseEvent* e) override;

private:
    void HabilitaPorModo();
    void MostraAbasPorOperacao();
    void AbaMudou(int indice);
    void CalculaDP();
    void CalculaDbloco();
    // The checks before a save, in order; false after telling the user.
    bool Verifica();
    lab::SolicitacaoLentes Dados() const;
    void MostraImagem(const QByteArray& png);
    void MontaComboProdutos(QComboBox* cmb, const QString& placeholder, const QList<int>& grupos,
                            int id);

    db::Query qrySolicitacao;
    db::Query qryProdutos;
    QList<lab::PassoOS> m_passos;
    bool m_passosLidos = false;
    bool m_dpValida = true;
};
