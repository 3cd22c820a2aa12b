#include "AbaCobranca.h"
#include "PosVendaRegistros.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/FormRegistry.h"
#include "core/Local.h"
#include "platform/db/Currency.h"
#include "platform/db/Query.h"
#include "platform/ui/Regional.h"
#include "receivables/duplicatas/ufrmObservacaoCobranca.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The financial statuses for which no new agreement is made.
constexpr int StatusAcordoFeito = 2;
constexpr int StatusCancelada = 3;

QString moedaCobranca(const Currency& v) {
    return u"R$ "_s + regional::formatGrouped(v.toDouble(), 2);
}

int linhaSelecionada(const QTreeWidget* l) {
    const QTreeWidgetItem* it = l->currentItem();
    return it && it->isSelected() ? l->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(it)) : -1;
}
} // namespace

TAbaCobranca::TAbaCobranca(TfrmSimples* form, QWidget* parent) : QWidget(parent), m_form(form) {
    setObjectName(u"abaCobranca"_s);
    lsvAcordos =
            NovaLista(this, "lsvAcordos",
                      {u"Dt. Acordo"_s, u"Qt. Parcelas"_s, u"Valor Anterior"_s, u"Valor Novo"_s,
                       u"Valor Pago"_s, u"Funcionário Negocia"_s, u"Funcionário Cadastra"_s});
    btnNovoAcordo = NovoBotaoAcao(this, "btnNovoAcordo", u"Novo Acordo"_s);
    lsvCobranca = NovaLista(this, "lsvCobranca", {u"Data"_s, u"Funcionário"_s, u"Observação"_s});
    lsvCobranca->header()->resizeSection(1, 220);
    btnNovoRegistro = NovoBotaoAcao(this, "btnNovoRegistro", u"Novo Registro"_s);
    btnExcluiRegistro = NovoBotaoAcao(this, "btnExcluiRegistro", u"Excluir Registro"_s);

    auto* l = new QVBoxLayout(this);
    auto* topoAcordos = new QHBoxLayout;
    topoAcordos->addWidget(new QLabel(u"Acordos Financeiros:"_s, this));
    topoAcordos->addStretch();
    topoAcordos->addWidget(btnNovoAcordo);
    l->addLayout(topoAcordos);
    l->addWidget(lsvAcordos, 1);
    auto* topoNotas = new QHBoxLayout;
    topoNotas->addWidget(new QLabel(u"Histórico de Cobranças:"_s, this));
    topoNotas->addStretch();
    topoNotas->addWidget(btnNovoRegistro);
    topoNotas->addWidget(btnExcluiRegistro);
    l->addLayout(topoNotas);
    l->addWidget(lsvCobranca, 1);
    l->addWidget(new QLabel(u"Duplo Clique para Visualizar A Descrição do Histórico"_s, this));

    m_form->Liga(btnNovoAcordo, &QPushButton::clicked, [this] { NovoAcordo(); });
    m_form->Liga(btnNovoRegistro, &QPushButton::clicked, [this] { NovoRegistro(); });
    m_form->Liga(btnExcluiRegistro, &QPushButton::clicked, [this] { ExcluiRegistro(); });
    m_form->Liga(lsvCobranca, &QTreeWidget::itemDoubleClicked, [this] { VisualizaRegistro(); });
}

void TAbaCobranca::Mostra() {
    MontaCobranca();
    MontaAcordos();
}

void TAbaCobranca::MontaAcordos() {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(u"SELECT A.idAcordo, A.dtAcordo, A.vlOriginal, "
                  "A.vlOriginal + COALESCE(A.vlMulta, 0) - COALESCE(A.vlDesconto, 0) AS vlNovo, "
                  "(SELECT COUNT(*) FROM finFaturaAcordo FA WHERE FA.idAcordo = A.idAcordo) AS "
                  "qtParcelas, "
                  "(SELECT COALESCE(SUM(F.vlPago), 0) FROM finFaturaAcordo FA JOIN tbgFatura F ON "
                  "F.idFatura = FA.idFatura "
                  "WHERE FA.idAcordo = A.idAcordo AND F.dtPago IS NOT NULL) AS vlPago, "
                  "N.NomeEUsuario AS nmNegociador, G.NomeEUsuario AS nmCadastra "
                  "FROM finAcordo A "
                  "JOIN tbgVenda V ON V.idVenda = A.idVenda "
                  "JOIN vwUsuario G ON G.idUsuario = A.idUsuarioGrava "
                  "LEFT JOIN vwUsuario N ON N.idUsuario = A.idFuncionario "
                  "WHERE A.idVenda = :venda ORDER BY A.dtAcordo DESC, A.idAcordo DESC"_s);
    q.ParamByName(u"venda"_s).Value = idVenda();
    Local->AbreConexao(q);
    lsvAcordos->clear();
    for (q.First(); !q.Eof(); q.Next()) {
        const QString negociador = q.FieldByName(u"nmNegociador"_s).AsString().trimmed();
        auto* it = new QTreeWidgetItem(
                lsvAcordos,
                {q.FieldByName(u"dtAcordo"_s).AsDateTime().toString(u"dd/MM/yyyy hh:mm"_s),
                 q.FieldByName(u"qtParcelas"_s).AsString(),
                 moedaCobranca(q.FieldByName(u"vlOriginal"_s).AsCurrency()),
                 moedaCobranca(q.FieldByName(u"vlNovo"_s).AsCurrency()),
                 moedaCobranca(q.FieldByName(u"vlPago"_s).AsCurrency()),
                 negociador.isEmpty() ? u"N/D"_s : negociador,
                 q.FieldByName(u"nmCadastra"_s).AsString().trimmed()});
        it->setData(0, Qt::UserRole, q.FieldByName(u"idAcordo"_s).AsInteger());
    }
}

void TAbaCobranca::MontaCobranca() {
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(
            u"SELECT O.idObservacaoCobranca, O.dtObservacao, O.dsObservacao, U.NomeEUsuario "
            "FROM comObservacoesCobranca O JOIN vwUsuario U ON U.idUsuario = O.idFuncionario "
            "WHERE O.idVenda = :venda ORDER BY O.dtObservacao DESC, O.idObservacaoCobranca DESC"_s);
    q.ParamByName(u"venda"_s).Value = idVenda();
    Local->AbreConexao(q);
    lsvCobranca->clear();
    for (q.First(); !q.Eof(); q.Next()) {
        auto* it = new QTreeWidgetItem(
                lsvCobranca,
                {q.FieldByName(u"dtObservacao"_s).AsDateTime().toString(u"dd/MM/yyyy"_s),
                 q.FieldByName(u"NomeEUsuario"_s).AsString().trimmed(),
                 q.FieldByName(u"dsObservacao"_s).AsString().trimmed()});
        it->setData(0, Qt::UserRole, q.FieldByName(u"idObservacaoCobranca"_s).AsInteger());
    }
}

void TAbaCobranca::NovoRegistro() {
    TfrmObservacaoCobranca f;
    if (Local->ShowModal(f) != mrOk) return;
    const std::optional<QDateTime> lembrete =
            f.LembreteMarcado()
                    ? std::optional<QDateTime>(QDateTime(f.dedtLembrete->date(), QTime(0, 0)))
                    : std::nullopt;
    if (!posvenda::GravaObservacao(*DM->ADOConnection1, idVenda(), Local->idUsuario,
                                   f.edtObservacao->toPlainText(), lembrete,
                                   QDateTime(f.dedtObservacao->date(), QTime(0, 0)))) {
        Local->MSG_OK(u"Não foi possível adicionar a observação!"_s, true);
        return;
    }
    Local->MSG_OK(u"Observação adicionada com sucesso!"_s);
    MontaCobranca();
}

void TAbaCobranca::ExcluiRegistro() {
    const int linha = linhaSelecionada(lsvCobranca);
    if (linha < 0) {
        Local->MSG_OK(u"Selecione ao menos um registo!"_s);
        lsvCobranca->setFocus();
        return;
    }
    if (Local->MSG_SIM_NAO(u"Tem certeza que deseja excluir o registro selecionado ?"_s) != mrYes)
        return;
    const int chave = lsvCobranca->topLevelItem(linha)->data(0, Qt::UserRole).toInt();
    if (!posvenda::ExcluiObservacao(*DM->ADOConnection1, chave))
        Local->MSG_OK(u"Não foi possível excluir o registro!"_s, true);
    MontaCobranca();
}

void TAbaCobranca::VisualizaRegistro() {
    const int linha = linhaSelecionada(lsvCobranca);
    if (linha < 0) {
        Local->MSG_OK(u"Selecione ao menos um registo!"_s);
        lsvCobranca->setFocus();
        return;
    }
    const QTreeWidgetItem* it = lsvCobranca->topLevelItem(linha);
    TfrmObservacaoCobranca f;
    f.Label1->hide();
    f.dedtLembrete->hide();
    f.chkLembrete->hide();
    f.Button1->hide();
    f.dedtObservacao->setEnabled(false);
    f.dedtObservacao->setDate(QDate::fromString(it->text(0), u"dd/MM/yyyy"_s));
    f.edtObservacao->setPlainText(it->text(2));
    f.edtObservacao->setReadOnly(true);
    f.Button2->setText(u"Voltar"_s);
    Local->ShowModal(f);
}

void TAbaCobranca::NovoAcordo() {
    const int status = idStatusVenda();
    if (status == StatusAcordoFeito || status == StatusCancelada) {
        Local->MSG_OK(u"Esta venda não pode ser negociada!"_s);
        return;
    }
    if (faturasAbertas() <= 0) {
        Local->MSG_OK(u"Não existem faturas em aberto!"_s);
        return;
    }
    std::unique_ptr<QWidget> acordo(FormRegistry::instance().create(u"TfrmAcordo"_s, nullptr));
    auto* dialogo = qobject_cast<QDialog*>(acordo.get());
    if (!dialogo) return;
    acordo->setProperty("flCadVenda", true);
    acordo->setProperty("flVenda", true);
    acordo->setProperty("idVenda", idVenda());
    if (Local->ShowModal(*dialogo) == mrOk && acordo->property("flAcordoEfetuado").toBool())
        marcaAcordo();
}
