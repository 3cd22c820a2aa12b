#include "ufrmCadWorkFlow.h"
#include "ufrmSelecionaAtividade.h"
#include "core/AbaAtribuicao.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "core/ModalResult.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/ui/DBGrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString IdWorkflow = u"@idWorkFlow"_s;

// What each step row keeps besides its captions.
enum Papel { ChaveEtapa = Qt::UserRole, AtividadeCentro, Centro, EmiteCFe, Dias };

TAbaAtribuicao::Config abaLojas() {
    TAbaAtribuicao::Config c;
    c.nomeLista = u"lsvLojas"_s;
    c.nomeExibirTodos = u"chkSomenteSelecionados"_s;
    c.nomeMarcarTodos = u"chkMarcaDesmarca"_s;
    c.nomeGravar = u"btnGravarLojas"_s;
    c.textoExibirTodos = u"Exibir &Somente Selecionados"_s;
    c.textoMarcarTodos = u"&Marca/desmarca todos"_s;
    c.exibirSomenteSelecionados = true;
    c.colunas = {u"Código"_s, u"Loja"_s};
    c.parametroDono = u"@idWorkflow"_s;
    // A store that follows another workflow is never offered.
    c.consulta = [](bool todos) {
        return u"SELECT L.idLoja AS chave, "_s +
               DM->ADOConnection1->dialect().castText(u"L.cdLoja"_s) +
               u" AS coluna1, L.nmLoja AS coluna2, WL.idLoja AS flAtribuido FROM vwLoja L "
               "LEFT JOIN labWorkflowLojas WL ON WL.idLoja = L.idLoja AND WL.idWorkflow = :idWorkflow WHERE "_s +
               (todos ? u"NOT EXISTS (SELECT 1 FROM labWorkflowLojas O WHERE O.idLoja = L.idLoja AND O.idWorkflow <> :idWorkflow)"_s
                      : u"WL.idLoja IS NOT NULL"_s) +
               u" ORDER BY L.nmLoja"_s;
    };
    c.consultaAtribuidos = u"SELECT idLoja FROM labWorkflowLojas WHERE idWorkflow = :idWorkflow"_s;
    c.procedimentoInsere = u"SPIlabWorkflowLojas"_s;
    c.procedimentoExclui = u"SPDlabWorkflowLojas"_s;
    c.parametroChave = u"@idLoja"_s;
    c.falhaInsere = [](const QString& loja) {
        return u"A loja %1 já segue outro workflow!"_s.arg(loja);
    };
    return c;
}
} // namespace

TfrmCadWorkFlow::TfrmCadWorkFlow(QWidget* parent) : TfrmCad_SPMestreDetalhe(parent) {
    setObjectName(u"frmCadWorkFlow"_s);
    setWindowTitle(u"Definição de Worflow por Lojas"_s);
    QtdAbasFixas = 1;
    Documento = true;
    SPI.setProcedureName(u"SPIlabWorkflow"_s);
    SPU.setProcedureName(u"SPUlabWorkflow"_s);
    SPD.setProcedureName(u"SPDlabWorkflow"_s);
    Localiza.Adiciona(u"Descrição"_s, u"W.dsWorkflow"_s);
    LinhasLista = 20;

    auto* raiz = new QVBoxLayout(tbsPrincipal);
    auto* dados = new QGridLayout;
    edtDescricao = NovoEdit(tbsPrincipal, "edtDescricao", u"Descrição"_s, 100);
    edtRegistro = NovoEditLeitura(tbsPrincipal, "edtRegistro", u"Registro"_s, 16);
    Celula(dados, 0, 0, u"Descrição:"_s, edtDescricao);
    Celula(dados, 0, 1, u"Registro:"_s, edtRegistro);
    dados->setColumnStretch(0, 1);
    raiz->addLayout(dados);
    lsvWorkflow =
            NovaLista(tbsPrincipal, "lsvWorkflow",
                      {u"Passo"_s, u"Centro de Responsabilidade"_s, u"Atividade"_s, u"Duração"_s});
    raiz->addWidget(lsvWorkflow, 1);
    auto* rodape = new QHBoxLayout;
    lblEstimativa = new QLabel(lab::TextoEstimativa({}), tbsPrincipal);
    lblEstimativa->setObjectName(u"lblEstimativa"_s);
    btnAdicionar = NovoBotaoAcao(tbsPrincipal, "btnAdicionar", u"Adicionar"_s);
    btnAlterar = NovoBotaoAcao(tbsPrincipal, "btnAlterar", u"Alterar    "_s);
    btnRemover = NovoBotaoAcao(tbsPrincipal, "btnRemover", u"Remover"_s);
    rodape->addWidget(lblEstimativa);
    rodape->addStretch();
    rodape->addWidget(btnAdicionar);
    rodape->addWidget(btnAlterar);
    rodape->addWidget(btnRemover);
    raiz->addLayout(rodape);

    tbsLojas = new TAbaAtribuicao(abaLojas());
    tbsLojas->setObjectName(u"tbsLojas"_s);
    pgcDados->addTab(tbsLojas, u"Lojas"_s);
    Liga(pgcDados, &QTabWidget::currentChanged, [this](int i) {
        if (pgcDados->widget(i) != tbsLojas || !TemRegistros()) return;
        tbsLojas->chbExibirTodos->setChecked(true);
        montaLojas();
    });
    Liga(btnAdicionar, &QPushButton::clicked, &TfrmCadWorkFlow::btnAdicionarClick);
    Liga(btnAlterar, &QPushButton::clicked, &TfrmCadWorkFlow::btnAlterarClick);
    Liga(btnRemover, &QPushButton::clicked, &TfrmCadWorkFlow::btnRemoverClick);
    resize(760, 540);
}

void TfrmCadWorkFlow::MontaQry(bool PreencherCampos) {
    MontaLista(u"SELECT W.idWorkflow, W.dsWorkflow, W.dtRegistro, W.idUsuario, U.nmUsuario, "
               u"U.NomeEUsuario AS Responsavel "
               "FROM labWorkflow W LEFT JOIN vwUsuario U ON U.idUsuario = W.idUsuario"_s,
               u"W.idWorkflow"_s, u"W.idWorkflow"_s, PreencherCampos);
}

void TfrmCadWorkFlow::RetornaDados() {
    TfrmCad_SPMestreDetalhe::RetornaDados();
    tbsLojas->chbExibirTodos->setChecked(true);
    montaEtapas();
    montaLojas();
}

void TfrmCadWorkFlow::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(u"dsWorkflow"_s, u"Descrição"_s, 150, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"dtRegistro"_s, u"Registro"_s, 80, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"Responsavel"_s, u"Responsável"_s, 250, taLeftJustify, dbg, 0);
}

void TfrmCadWorkFlow::SetInsert() {
    SPI.ParamByName(IdWorkflow).Direction = db::ParamDirection::Output;
    SPI.ParamByName(u"@dsWorkFlow"_s).Value =
            TGeral::RetornaNulo(edtDescricao->text().trimmed().left(100));
    SPI.ParamByName(u"@idUsuario"_s).Value = Local->idUsuario;
}

void TfrmCadWorkFlow::SetUpdate() {
    SPU.ParamByName(IdWorkflow).Value = ChaveID;
    SPU.ParamByName(u"@dsWorkFlow"_s).Value =
            TGeral::RetornaNulo(edtDescricao->text().trimmed().left(100));
}

void TfrmCadWorkFlow::SetDelete() { SPD.ParamByName(u"@idWorkflow"_s).Value = ChaveID; }

void TfrmCadWorkFlow::SetKey() { ChaveID = SPI.ParamByName(IdWorkflow).Value.toInt(); }

void TfrmCadWorkFlow::SetFields() {
    ChaveID = QRY->FieldByName(u"idWorkflow"_s).AsInteger();
    edtDescricao->setText(QRY->FieldByName(u"dsWorkflow"_s).AsString().trimmed());
    const auto registro = QRY->FieldByName(u"dtRegistro"_s);
    edtRegistro->setText(registro.IsNull() ? QString()
                                           : registro.AsDateTime().toString(u"dd/MM/yyyy hh:mm"_s));
    montaEtapas();
    montaLojas();
}

// A new workflow starts with no step.
void TfrmCadWorkFlow::tbtIncluiClick() {
    TfrmCad_SPMestreDetalhe::tbtIncluiClick();
    if (Op == TOperacao::i) montaEtapas();
}

void TfrmCadWorkFlow::Foco() {
    TfrmCad_SPMestreDetalhe::Foco();
    edtDescricao->setFocus();
    edtDescricao->selectAll();
}

bool TfrmCadWorkFlow::ValidaGravacao() {
    if (edtDescricao->text().trimmed().isEmpty())
        return Recusa(
                u"Informe uma descrição para esse Workflow!\n\nA descrição pode te ajudar a localizar determinado fluxo."_s,
                edtDescricao);
    if (lsvWorkflow->topLevelItemCount() == 0)
        return Recusa(u"Informe as atividades desse Workflow!"_s, lsvWorkflow);
    return true;
}

// The steps go with the header, in the save's transaction: a step changed in
// place is written too, and every position is taken again in list order.
bool TfrmCadWorkFlow::GravaDetalhes() {
    if (!TfrmCad_SPMestreDetalhe::GravaDetalhes()) return false;
    QList<lab::PassoWorkflow> passos = Passos();
    try {
        lab::GravaEtapas(*DM->ADOConnection1, ChaveID, passos, m_removidos);
    } catch (const db::DbError&) {
        throw;
    } catch (const ivelo::Exception&) {
        return RecusaGravacao(u"Aconteceu um erro!\n\nNão foi possível gravar, tente novamente."_s);
    }
    return true;
}

QList<lab::PassoWorkflow> TfrmCadWorkFlow::Passos() const {
    QList<lab::PassoWorkflow> out;
    for (int i = 0; i < lsvWorkflow->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = lsvWorkflow->topLevelItem(i);
        out << lab::PassoWorkflow{it->data(0, ChaveEtapa).toLongLong(),
                                  it->data(0, AtividadeCentro).toInt(),
                                  it->data(2, EmiteCFe).toBool()};
    }
    return out;
}

void TfrmCadWorkFlow::montaEtapas() {
    m_removidos.clear();
    lsvWorkflow->clear();
    if (ChaveID > 0 && Op != TOperacao::i) {
        db::Query q(DM->ADOConnection1);
        q.SQL.setText(
                u"SELECT WA.idWorkflowAtividade, WA.idAtividadeCentro, WA.flEmiteCFe, "
                u"C.idCentroResponsabilidade, "
                "C.nmCentroResponsabilidade, A.nmAtividade, A.nnDias FROM labWorkflowAtividade WA "
                "JOIN labAtividadeCentro AC ON AC.idAtividadeCentro = WA.idAtividadeCentro "
                "JOIN labCentroResponsabilidade C ON C.idCentroResponsabilidade = "
                "AC.idCentroResponsabilidade "
                "JOIN labAtividade A ON A.idAtividade = AC.idAtividade "
                "WHERE WA.idWorkflow = :w AND WA.flDesativada = 0 ORDER BY WA.nnOrdem"_s);
        q.ParamByName(u"w"_s).Value = ChaveID;
        Local->AbreConexao(q);
        for (q.First(); !q.Eof(); q.Next()) {
            QTreeWidgetItem* it = novaLinha();
            const QVariant dias = q.FieldByName(u"nnDias"_s).IsNull()
                                          ? QVariant()
                                          : QVariant(q.FieldByName(u"nnDias"_s).AsInteger());
            it->setData(0, ChaveEtapa, q.FieldByName(u"idWorkflowAtividade"_s).AsInteger());
            it->setData(0, AtividadeCentro, q.FieldByName(u"idAtividadeCentro"_s).AsInteger());
            it->setText(
                    1, q.FieldByName(u"nmCentroResponsabilidade"_s).AsString().trimmed().toUpper());
            it->setData(1, Centro, q.FieldByName(u"idCentroResponsabilidade"_s).AsInteger());
            it->setText(2, q.FieldByName(u"nmAtividade"_s).AsString().trimmed().toUpper());
            it->setData(2, EmiteCFe, q.FieldByName(u"flEmiteCFe"_s).AsInteger() != 0);
            it->setText(3, lab::DuracaoEtapa(dias));
            it->setData(3, Dias, dias);
        }
    }
    renumera();
}

void TfrmCadWorkFlow::montaLojas() {
    tbsLojas->idDono = ChaveID;
    tbsLojas->Monta();
}

QTreeWidgetItem* TfrmCadWorkFlow::novaLinha() {
    auto* it = new QTreeWidgetItem(lsvWorkflow);
    it->setData(0, ChaveEtapa, 0);
    return it;
}

void TfrmCadWorkFlow::renumera() {
    QList<int> dias;
    for (int i = 0; i < lsvWorkflow->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = lsvWorkflow->topLevelItem(i);
        it->setText(0, QString::number(i + 1));
        dias << it->data(3, Dias).toInt();
    }
    lblEstimativa->setText(lab::TextoEstimativa(dias));
}

namespace {
void preenche(QTreeWidgetItem* it, const TfrmSelecionaAtividade::Escolha& e) {
    it->setData(0, AtividadeCentro, e.idAtividadeCentro);
    it->setText(1, e.nmCentroResponsabilidade);
    it->setData(1, Centro, e.idCentroResponsabilidade);
    it->setText(2, e.nmAtividade);
    it->setData(2, EmiteCFe, e.flEmiteCFe);
    it->setText(3, e.Duracao);
    it->setData(3, Dias, e.nnDias);
}
} // namespace

void TfrmCadWorkFlow::btnAdicionarClick() {
    TfrmSelecionaAtividade f(this);
    for (const lab::PassoWorkflow& p : Passos()) f.Atividades << p.idAtividadeCentro;
    if (Local->ShowModal(f) != mrOk) return;
    preenche(novaLinha(), f.Escolhida);
    renumera();
}

void TfrmCadWorkFlow::btnAlterarClick() {
    QTreeWidgetItem* atual = lsvWorkflow->currentItem();
    if (!atual) {
        Local->MSG_OK(u"Selecione ao menos um registro"_s);
        return;
    }
    TfrmSelecionaAtividade f(this);
    for (int i = 0; i < lsvWorkflow->topLevelItemCount(); ++i)
        if (lsvWorkflow->topLevelItem(i) != atual)
            f.Atividades << lsvWorkflow->topLevelItem(i)->data(0, AtividadeCentro).toInt();
    f.idCentroResponsabilidade = atual->data(1, Centro).toInt();
    f.idAtividadeCentro = atual->data(0, AtividadeCentro).toInt();
    f.flEmiteCFe = atual->data(2, EmiteCFe).toBool();
    if (Local->ShowModal(f) != mrOk) return;
    preenche(atual, f.Escolhida);
    renumera();
}

void TfrmCadWorkFlow::btnRemoverClick() {
    QTreeWidgetItem* atual = lsvWorkflow->currentItem();
    if (!atual) {
        Local->MSG_OK(u"Selecione ao menos um registro"_s);
        return;
    }
    if (Local->MSG_SIM_NAO(u"Tem certeza que deseja remover essa etapa do fluxo ?"_s) != mrYes)
        return;
    const qint64 chave = atual->data(0, ChaveEtapa).toLongLong();
    if (chave > 0) m_removidos << chave;
    delete atual;
    renumera();
}
