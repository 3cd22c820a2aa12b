#pragma once
#include "PosVendaAtendimento.h"
#include "PosVendaRegistros.h"

#include <QDateTime>
#include <QMap>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;
class RadioGroup;
class TfrmSimples;

namespace posvenda {

// What the "Script" tab needs of the sale chosen in the list.
struct VendaAtendimento {
    int idVenda = 0;
    int idPosVenda = 0;              // its post-sale record, 0 when none
    bool flPermiteResponder = false; // its status still takes a call
    int idTipoFeedback = 0;          // the final evaluation's type, 0 when none
    int qtInsatisfacao = 0;          // dissatisfied answers of its call
    QDateTime dtVenda;
    QString nmPessoa;
    bool flMasculino = false;
    QString nmRazaoSocial; // the sale store's
};

// Satisfaction levels, by the index of the chosen item.
inline constexpr int Satisfeito = 2; // below this an answer is dissatisfied

} // namespace posvenda

// One question of the call: its ids and text, and the panel that asks it.
// Freeing it frees the panel with its title, choice and memo.
class TPergunta {
public:
    TPergunta() = default;
    TPergunta(const TPergunta&) = delete;
    TPergunta& operator=(const TPergunta&) = delete;
    ~TPergunta();

    int idScript = 0;
    int idScriptPergunta = 0;
    int nnOrdem = 0;
    QString dsPergunta;
    QString dsObservacao;
    QFrame* pnlPergunta = nullptr;
    QLabel* lblPergunta = nullptr;
    QPlainTextEdit* edtObservacao = nullptr;
    RadioGroup* rgSatisfacao = nullptr;
};

// The "Script" tab of the call centre: the scripted satisfaction call of the
// chosen sale (presentation and consent, questionnaire with the NPS grade,
// farewell), or, for a sale already answered, its answers read-only with the
// sale's final evaluation, whose recording sends the dissatisfaction e-mail.
class TAbaScript : public QWidget {
    Q_OBJECT
public:
    explicit TAbaScript(TfrmSimples* form, QWidget* parent = nullptr);
    ~TAbaScript() override;
    // Puts the customer's panel of the window at the top of the presentation.
    void ColocaCliente(QWidget* painel);

    // The sale chosen in the list, and what ending a call does to the window
    // (back to the list, reloaded).
    std::function<posvenda::VendaAtendimento()> vendaAtual;
    std::function<void()> aoEncerrar;
    // After a call finished with a dissatisfied answer (and aoEncerrar): the
    // window makes the sale the current one again and shows this tab, now
    // with its answers and the final evaluation; false when the list no
    // longer holds it.
    std::function<bool(int idVenda)> aoInsatisfacao;

    QTabWidget* pgcScript;
    QWidget* tbsApresentacao;
    QWidget* tbsPerguntas;
    QWidget* tbsDespedida;
    QScrollArea* sbxApresentacao;
    QWidget* pnlApresentacao; // the customer's panel, the texts and the consent
    QLabel* pnlPasso1;
    QLabel* pnlPasso2;
    QLabel* pnlPasso3;
    QPushButton* btnAnterior;  // "<<  Anterior"
    QPushButton* btnProxima;   // "Próxima  >>"
    QPushButton* btnFinalizar; // "Finalizar Atendimento"
    QPushButton* btnCancelar;  // "Cancelar Atendimento"

    QPlainTextEdit* memApresentacao;
    QPlainTextEdit* memRelacionamento;
    QPlainTextEdit* memDesenvolvimento;
    QGroupBox* gbResposta; // "Resposta do Cliente "
    QPushButton* btnSim;
    QPushButton* btnNao;

    QScrollArea* sbxPerguntas;
    QWidget* pnlNPS;
    QLabel* lblNotaNPS; // "CLIQUE NA NOTA" until a grade is chosen
    QPushButton* pnlNota[11];
    QPlainTextEdit* edtNPS;
    QGroupBox* pnlAvaliacao; // "QUAL A AVALIAÇÃO FINAL DA VENDA ?"
    QComboBox* cmbTipoFeedback;
    QPushButton* btnGravar;
    // Sends the dissatisfaction e-mail again after a failed send.
    QPushButton* btnEnviaEmail;

    // The questions of the call, by idScriptPergunta.
    QMap<int, TPergunta*> AvaliacaoResposta;
    bool flRespondendo = false;
    bool flHabilitaNavegacao = false;
    int idPosVenda = 0;
    QDateTime dtInicio;
    // The chosen NPS grade, none until one is clicked.
    std::optional<int> Nota;

    void MontaScript();
    void MontaQuestionario();
    void MontaRespostas();
    void SelecionaNota(int nota);
    // Writes the call (refusal or finished) through the one-transaction
    // write; false when it was refused, and then nothing was written.
    bool GravaPosVenda(int status, std::optional<int> nota, const QString& comentario,
                       const QList<posvenda::RespostaAtendimento>& respostas = {});
    bool FinalizaAtendimento();
    void MontaTipoFeedback(int filtro);
    void LimpaPerguntas();
    void EncerraAtendimento();
    void AtualizaPasso();
    void EnviaEmail();

    void btnSimClick();
    void btnNaoClick();
    void btnFinalizarClick();
    void btnCancelarClick();
    void btnGravarClick();

private:
    TPergunta* criaPergunta(int idScript, int idScriptPergunta, int nnOrdem,
                            const QString& dsPergunta, bool nps);
    void mudaPasso(int passo);
    // Tab walks the questionnaire from top to bottom.
    void OrdenaTabulacao();
    void pintaNotas(int escolhida);
    TfrmSimples* m_form;
    QVBoxLayout* m_questionario;
    posvenda::VendaAtendimento m_venda;
    QList<posvenda::TipoFeedback> m_tipos;
    bool m_tiposLidos = false;
};
