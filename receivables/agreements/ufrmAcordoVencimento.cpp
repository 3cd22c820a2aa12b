#include "ufrmAcordoVencimento.h"
#include "Acordos.h"
#include "Campos.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ModalResult.h"
#include "platform/db/Query.h"
#include "platform/ui/NumericEdits.h"
#include "receivables/ledger/ufrmLocalizaVendaDuplicata.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace recebiveis;

TfrmAcordoVencimento::TfrmAcordoVencimento(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmAcordoVencimento"));
    setWindowTitle(QStringLiteral(" SIMULAÇÃO DE ACORDO"));
    setTag(100000266);

    QGroupBox* cliente = MontaQuadroAlvo(this, QStringLiteral("Acordo Vencimentos"));

    dtpAcordo = NovaDataCalendario(this, "dtpAcordo");
    cmbFuncionario = NovoCombo(this, "cmbFuncionario", QStringLiteral("Funcionário Negocia"));
    edtObservacao = NovoEdit(this, "edtObservacao", QStringLiteral("Observação"), 250);
    EdtNovoVencimento = NovaDataCalendario(this, "EdtNovoVencimento");
    btnAdd = NovoBotaoAcao(this, "btnAdd", QStringLiteral("Adicionar"));
    btnRem = NovoBotaoAcao(this, "btnRem", QStringLiteral("Remover"));
    lsvVisualizacao = NovaLista(
            this, "lsvVisualizacao",
            {QStringLiteral("Ref."), QStringLiteral("Vencimento"), QStringLiteral("Valor")});
    QHBoxLayout* botoes = MontaBotoesAcordo(this, btnOutraContrato, btnCancela, btnGrava);

    auto* valores = new QGridLayout;
    Celula(valores, 0, 0, QStringLiteral("Dt. Acordo"), dtpAcordo);
    Celula(valores, 0, 1, QStringLiteral("Vl. Original:"), fedtOriginal);
    Celula(valores, 0, 2, QStringLiteral("Multa:"), fedtMulta);
    Celula(valores, 0, 3, QStringLiteral("Total:"), edtVlNegociar);
    Celula(valores, 2, 0, QStringLiteral("Funcionário Negocia"), cmbFuncionario, 2);
    Celula(valores, 2, 2, QStringLiteral("Observação (250 caracteres)"), edtObservacao, 2);
    auto* meio = new QVBoxLayout;
    meio->addStretch();
    meio->addWidget(new QLabel(QStringLiteral("Novo Vencimento"), this));
    meio->addWidget(EdtNovoVencimento);
    meio->addWidget(btnAdd);
    meio->addWidget(btnRem);
    meio->addStretch();
    auto* listas = new QGridLayout;
    Celula(listas, 0, 0, QStringLiteral("Parcelas em aberto:"), lsvParcelas);
    listas->addLayout(meio, 1, 1);
    Celula(listas, 0, 2, QStringLiteral("Visualização do Acordo: "), lsvVisualizacao);
    auto* l = new QVBoxLayout(this);
    l->addWidget(cliente);
    l->addLayout(valores);
    l->addLayout(listas, 1);
    l->addLayout(botoes);
    resize(900, 600);

    Liga(btnOutraContrato, &QPushButton::clicked, [this] { btnOutraContratoClick(); });
    Liga(btnAdd, &QPushButton::clicked, [this] { btnAddClick(); });
    Liga(btnRem, &QPushButton::clicked, [this] { btnRemClick(); });
    Liga(btnCancela, &QPushButton::clicked, [this] { btnCancelaClick(); });
    Liga(btnGrava, &QPushButton::clicked, [this] { btnGravaClick(); });
}

void TfrmAcordoVencimento::FormShow() {
    TfrmSimples::FormShow();
    const std::optional<int> dias = LeDiasQuebra();
    if (!dias) {
        Fechar();
        return;
    }
    nnQtdDiasVencimentoQA = *dias;
    db::Query q(DM->ADOConnection1);
    MontaComboSQL(&q,
                  QStringLiteral("SELECT idUsuario, nmUsuario FROM vwUsuario ORDER BY nmUsuario"),
                  QStringLiteral("- SEM FUNCIONÁRIO DEFINIDO -"), QStringLiteral("idUsuario"),
                  QStringLiteral("nmUsuario"), cmbFuncionario);
    CarregaAlvo();
}

void TfrmAcordoVencimento::HabilitaControles(bool habilita) {
    for (QWidget* w : std::initializer_list<QWidget*>{
                 dtpAcordo, cmbFuncionario, edtObservacao, lsvParcelas, EdtNovoVencimento, btnAdd,
                 btnRem, lsvVisualizacao, btnCancela, btnGrava})
        w->setEnabled(habilita);
}

void TfrmAcordoVencimento::btnOutraContratoClick() { CarregaAlvo(); }

void TfrmAcordoVencimento::CarregaAlvo() {
    HabilitaControles(false);
    TfrmLocalizaVendaDuplicata f;
    const bool ok = Local->ShowModal(f) == mrOk;
    btnOutraContrato->setEnabled(true);
    if (!ok) return;
    flVenda = f.flVenda;
    idVenda = flVenda ? f.ChaveID : 0;
    idDuplicata = flVenda ? 0 : f.ChaveID;
    if (f.QRY->Active() && !f.QRY->IsEmpty()) {
        idPessoa = f.QRY->FieldByName(QStringLiteral("idPessoa")).AsInteger();
        idStatusAdimplencia = f.QRY->FieldByName(QStringLiteral("idStatusAdimplencia")).AsInteger();
    }
    m_alvo = LeAlvoAcordo(*DM->ADOConnection1, flVenda, f.ChaveID, true,
                          Local->DataServidor().date());
    MostraAlvo(m_alvo, flVenda ? QStringLiteral("VENDA") : QStringLiteral("DUPLICATA"), f.ChaveCD,
               true);
    HabilitaControles(true);
    LimpaSimulacao();
}

void TfrmAcordoVencimento::LimpaSimulacao() {
    lsvVisualizacao->clear();
    edtObservacao->clear();
    cmbFuncionario->setCurrentIndex(0);
    dtpAcordo->setDate(Local->dtServidor.date());
    EdtNovoVencimento->setDate(Local->dtServidor.date());
}

const ParcelaAberta* TfrmAcordoVencimento::Parcela(qint64 idFatura) const {
    for (const ParcelaAberta& p : m_alvo.parcelas)
        if (p.idFatura == idFatura) return &p;
    return nullptr;
}

void TfrmAcordoVencimento::btnAddClick() {
    const QDate novo = EdtNovoVencimento->date();
    if (novo < Local->DataServidor().date()) {
        RecusaCampo(QStringLiteral("Não se Pode Incluir com Vencimento Retroativo"),
                    EdtNovoVencimento);
        return;
    }
    for (int i = 0; i < lsvParcelas->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = lsvParcelas->topLevelItem(i);
        if (it->checkState(0) != Qt::Checked) continue;
        const qint64 id = it->data(0, Qt::UserRole).toLongLong();
        QTreeWidgetItem* linha = nullptr;
        for (int j = 0; j < lsvVisualizacao->topLevelItemCount() && !linha; ++j)
            if (lsvVisualizacao->topLevelItem(j)->data(0, Qt::UserRole).toLongLong() == id)
                linha = lsvVisualizacao->topLevelItem(j);
        if (!linha) {
            linha = new QTreeWidgetItem(lsvVisualizacao, {it->text(0), QString(), it->text(2)});
            linha->setData(0, Qt::UserRole, id);
            linha->setCheckState(0, Qt::Unchecked);
        }
        linha->setText(1, novo.toString(QStringLiteral("dd/MM/yyyy")));
        linha->setData(1, Qt::UserRole, novo);
        it->setCheckState(0, Qt::Unchecked);
    }
}

void TfrmAcordoVencimento::btnRemClick() {
    for (int i = lsvVisualizacao->topLevelItemCount() - 1; i >= 0; --i)
        if (lsvVisualizacao->topLevelItem(i)->checkState(0) == Qt::Checked)
            delete lsvVisualizacao->takeTopLevelItem(i);
}

void TfrmAcordoVencimento::btnCancelaClick() {
    if (Local->MSG_SIM_NAO(QStringLiteral("Deseja limpar a simulação atual ?")) != mrYes) return;
    LimpaSimulacao();
}

QList<QPair<qint64, QDate>> TfrmAcordoVencimento::NovosVencimentos() const {
    QList<QPair<qint64, QDate>> out;
    for (int i = 0; i < lsvVisualizacao->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lsvVisualizacao->topLevelItem(i);
        out << qMakePair(it->data(0, Qt::UserRole).toLongLong(),
                         it->data(1, Qt::UserRole).toDate());
    }
    return out;
}

void TfrmAcordoVencimento::btnGravaClick() {
    // Today is asked now: a window left open past midnight saves today's agreement.
    const QDate hoje = Local->DataServidor().date();
    if (dtpAcordo->date() < hoje) {
        RecusaCampo(QStringLiteral("Não se Pode Gravar Acordo Retroativos"), dtpAcordo);
        return;
    }
    if (dtpAcordo->date() > hoje) {
        RecusaCampo(QStringLiteral("Não se pode gravar um Acordo com Data Futura"), dtpAcordo);
        return;
    }
    if (cmbFuncionario->currentData().toInt() <= 0) {
        RecusaCampo(QStringLiteral("Verifique se o executante foi informado"), cmbFuncionario);
        return;
    }
    const QList<QPair<qint64, QDate>> novos = NovosVencimentos();
    if (novos.isEmpty()) {
        RecusaCampo(QStringLiteral("Informe as Faturas que terão o Vencimento alterado"),
                    lsvVisualizacao);
        return;
    }
    if (!ConfirmaAcordo(m_alvo)) return;
    AcordoNovo a;
    a.idVenda = flVenda ? idVenda : 0;
    a.idDuplicata = flVenda ? 0 : idDuplicata;
    a.idFuncionario = cmbFuncionario->currentData().toInt();
    a.idUsuarioGrava = Local->idUsuario;
    a.dtAcordo = dtpAcordo->date();
    // What the agreement records is what it moved, not every overdue instalment
    // listed; and their interest as the ledger's rule gives it now, not as it
    // stood when the form was opened (the database checks both).
    const AlvoAcordo atual = LeAlvoAcordo(*DM->ADOConnection1, flVenda,
                                          flVenda ? idVenda : idDuplicata, false, QDate());
    for (const auto& n : novos)
        for (const ParcelaAberta& p : atual.parcelas)
            if (p.idFatura == n.first) {
                a.vlOriginal += p.vlFatura;
                a.vlMulta += p.vlMulta;
            }
    a.dsObservacao = edtObservacao->text();
    a.nmLogin = Local->nmLogin;
    a.diasQuebra = nnQtdDiasVencimentoQA;
    a.idStatusAdimplencia = idStatusAdimplencia;
    try {
        GravaAcordoVencimento(*DM->ADOConnection1, a, novos);
    } catch (const std::exception& e) {
        Local->MSG_ERRO(e);
        Local->MSG_OK(QStringLiteral("Ocorreu um Erro ao Gravar o Acordo!"), true);
        return;
    }
    Local->MSG_OK(QStringLiteral("Acordo gravado com sucesso!"));
    HabilitaControles(false);
    btnOutraContrato->setEnabled(false);
}
