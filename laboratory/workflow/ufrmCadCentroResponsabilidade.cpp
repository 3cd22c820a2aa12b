#include "ufrmCadCentroResponsabilidade.h"
#include "core/AbaAtribuicao.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "platform/db/Dialect.h"
#include "platform/ui/DBGrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString IdCentro = u"@idCentroResponsabilidade"_s;

QString juncao(bool todos) { return todos ? u" LEFT JOIN "_s : u" JOIN "_s; }

TAbaAtribuicao::Config comum(const char* lista) {
    TAbaAtribuicao::Config c;
    c.nomeLista = QLatin1String(lista);
    c.nomeExibirTodos = u"chkSomenteSelecionados"_s;
    c.nomeMarcarTodos = u"chkMarcaDesmarca"_s;
    c.nomeGravar = u"btnGravar"_s;
    c.textoExibirTodos = u"Exibir &Somente Selecionados"_s;
    c.textoMarcarTodos = u"&Marca/desmarca todos"_s;
    c.exibirSomenteSelecionados = true;
    c.parametroDono = IdCentro;
    return c;
}

// Workflow steps stand on a centre's activities by key: the save writes only
// what changed, so the activities that stay keep theirs.
TAbaAtribuicao::Config abaAtividades() {
    TAbaAtribuicao::Config c = comum("lsvAtividades");
    c.colunas = {u"Atividade"_s, u"Descrição"_s, u"Duração"_s};
    c.consulta = [](bool todos) {
        return u"SELECT A.idAtividade AS chave, A.nmAtividade AS coluna1, A.dsAtividade AS coluna2, "_s +
               DM->ADOConnection1->dialect().castText(u"A.nnDias"_s) +
               u" AS coluna3, AC.idAtividade AS flAtribuido FROM labAtividade A"_s + juncao(todos) +
               u"labAtividadeCentro AC ON AC.idAtividade = A.idAtividade AND "
               u"AC.idCentroResponsabilidade = :idCentroResponsabilidade "
               "ORDER BY A.nmAtividade"_s;
    };
    c.consultaAtribuidos =
            u"SELECT idAtividade FROM labAtividadeCentro WHERE idCentroResponsabilidade = :idCentroResponsabilidade"_s;
    c.procedimentoInsere = u"SPIlabAtividadeCentro"_s;
    c.procedimentoExclui = u"SPDlabAtividadeCentro"_s;
    c.parametroChave = u"@idAtividade"_s;
    c.falhaExclui = u"A atividade %1 faz parte de um workflow e não pode ser retirada do centro!"_s;
    return c;
}

TAbaAtribuicao::Config abaOperacoes() {
    TAbaAtribuicao::Config c = comum("lsvOperacoes");
    c.colunas = {u"Operação"_s, u"Descrição"_s};
    c.consulta = [](bool todos) {
        return u"SELECT O.idOperacao AS chave, O.nmOperacao AS coluna1, O.dsOperacao AS coluna2, "
               u"OC.idOperacao AS flAtribuido "
               "FROM labOperacao O"_s +
               juncao(todos) +
               u"labOperacaoCentro OC ON OC.idOperacao = O.idOperacao AND "
               u"OC.idCentroResponsabilidade = :idCentroResponsabilidade "
               "ORDER BY O.nmOperacao"_s;
    };
    c.consultaAtribuidos =
            u"SELECT idOperacao FROM labOperacaoCentro WHERE idCentroResponsabilidade = :idCentroResponsabilidade"_s;
    c.procedimentoInsere = u"SPIlabOperacaoCentro"_s;
    c.procedimentoExclui = u"SPDlabOperacaoCentro"_s;
    c.parametroChave = u"@idOperacao"_s;
    c.alteraPermissoes = true;
    return c;
}
} // namespace

TfrmCadCentroResponsabilidade::TfrmCadCentroResponsabilidade(QWidget* parent)
    : TfrmCad_SPMestreDetalhe(parent) {
    setObjectName(u"frmCadCentroResponsabilidade"_s);
    setWindowTitle(u"Centro de Responsabilidade"_s);
    QtdAbasFixas = 1;
    SPI.setProcedureName(u"SPIlabCentroResponsabilidade"_s);
    SPU.setProcedureName(u"SPUlabCentroResponsabilidade"_s);
    SPD.setProcedureName(u"SPDlabCentroResponsabilidade"_s);
    // The user types the code as a pattern of its own ("1%").
    Localiza.AdicionaPadrao(u"Cód. CR"_s, [](const db::Dialect& d, const QString& p) {
        return d.likeTypedPattern(d.castText(u"C.cdCentroResponsabilidade"_s), p);
    });
    Localiza.Adiciona(u"Nome CR"_s, u"C.nmCentroResponsabilidade"_s);
    Localiza.Adiciona(u"Descrição CR"_s, u"C.dsCentroResponsabilidade"_s);

    pgcDados->setTabText(0, u"Dados"_s);
    auto* raiz = new QVBoxLayout(tbsPrincipal);
    auto* dados = new QGridLayout;
    edtCodigo = NovoEditLeitura(tbsPrincipal, "edtCodigo", u"Código"_s, 6);
    edtNome = NovoEdit(tbsPrincipal, "edtNome", u"Nome"_s, 100);
    mmoDescricao = NovoCampo<QPlainTextEdit>(tbsPrincipal, "mmoDescricao", u"Descrição"_s);
    LimitaTexto(mmoDescricao, 250);
    mmoDescricao->setMaximumHeight(80);
    Celula(dados, 0, 0, u"Código:"_s, edtCodigo);
    Celula(dados, 0, 1, u"Nome:"_s, edtNome);
    Celula(dados, 1, 0, u"Descrição:"_s, mmoDescricao, 2);
    dados->setColumnStretch(1, 1);
    raiz->addLayout(dados);
    raiz->addStretch();

    tbsAtividades = new TAbaAtribuicao(abaAtividades());
    tbsAtividades->setObjectName(u"tbsAtividades"_s);
    pgcDados->addTab(tbsAtividades, u"Atividades"_s);
    tbsOperacoes = new TAbaAtribuicao(abaOperacoes());
    tbsOperacoes->setObjectName(u"tbsOperacoes"_s);
    pgcDados->addTab(tbsOperacoes, u"Operações"_s);
    // A page shown lists the centre's own entries again, for the centre shown.
    Liga(pgcDados, &QTabWidget::currentChanged, [this](int i) {
        auto* aba = qobject_cast<TAbaAtribuicao*>(pgcDados->widget(i));
        if (!aba || !TemRegistros()) return;
        aba->chbExibirTodos->setChecked(true);
        aba->idDono = ChaveID;
        aba->Monta();
    });
    resize(720, 520);
}

void TfrmCadCentroResponsabilidade::MontaQry(bool PreencherCampos) {
    MontaLista(
            u"SELECT C.idCentroResponsabilidade, C.cdCentroResponsabilidade, "
            u"C.nmCentroResponsabilidade, "
            "C.dsCentroResponsabilidade, C.flAbaEventos, C.flAbaDetalhes FROM labCentroResponsabilidade C"_s,
            u"C.idCentroResponsabilidade"_s, u"C.nmCentroResponsabilidade"_s, PreencherCampos);
}

void TfrmCadCentroResponsabilidade::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(u"cdCentroResponsabilidade"_s, u"Código C.R."_s, 100, taLeftJustify, dbg,
                           0);
    TGeral::AdicionaColuna(u"nmCentroResponsabilidade"_s, u"Centro de Responsabilidade"_s, 200,
                           taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"dsCentroResponsabilidade"_s, u"Descrição"_s, 300, taLeftJustify, dbg,
                           0);
}

namespace {
void campos(db::StoredProc& sp, const TfrmCadCentroResponsabilidade& f) {
    sp.ParamByName(u"@nmCentroResponsabilidade"_s).Value = f.edtNome->text().trimmed().left(100);
    sp.ParamByName(u"@dsCentroResponsabilidade"_s).Value =
            TGeral::RetornaNulo(f.mmoDescricao->toPlainText().trimmed().left(250));
    sp.ParamByName(u"@flAbaEventos"_s).Value = QVariant();
    sp.ParamByName(u"@flAbaDetalhes"_s).Value = QVariant();
}

QString codigo(const QVariant& v) {
    return v.isNull() ? QString() : u"%1"_s.arg(v.toInt(), 3, 10, QLatin1Char('0'));
}
} // namespace

void TfrmCadCentroResponsabilidade::SetInsert() {
    SPI.ParamByName(IdCentro).Direction = db::ParamDirection::Output;
    SPI.ParamByName(u"@cdCentroResponsabilidade"_s).Direction = db::ParamDirection::Output;
    campos(SPI, *this);
}

void TfrmCadCentroResponsabilidade::SetUpdate() {
    SPU.ParamByName(IdCentro).Value = ChaveID;
    campos(SPU, *this);
}

void TfrmCadCentroResponsabilidade::SetDelete() { SPD.ParamByName(IdCentro).Value = ChaveID; }

void TfrmCadCentroResponsabilidade::SetKey() {
    ChaveID = SPI.ParamByName(IdCentro).Value.toInt();
    edtCodigo->setText(codigo(SPI.ParamByName(u"@cdCentroResponsabilidade"_s).Value));
}

void TfrmCadCentroResponsabilidade::SetFields() {
    ChaveID = QRY->FieldByName(u"idCentroResponsabilidade"_s).AsInteger();
    const auto& cd = QRY->FieldByName(u"cdCentroResponsabilidade"_s);
    edtCodigo->setText(cd.IsNull() ? QString() : codigo(cd.AsInteger()));
    edtNome->setText(QRY->FieldByName(u"nmCentroResponsabilidade"_s).AsString().trimmed());
    mmoDescricao->setPlainText(
            QRY->FieldByName(u"dsCentroResponsabilidade"_s).AsString().trimmed());
}

void TfrmCadCentroResponsabilidade::Foco() {
    edtNome->setFocus();
    edtNome->selectAll();
}
