#include "ufrmCadScriptAtendimento.h"
#include "core/AbaLinhas.h"
#include "core/CamposCadastro.h"
#include "core/Local.h"
#include "platform/db/Dialect.h"
#include "platform/ui/DBGrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString ScriptChave = u"@idScript"_s;
const QString PerguntaChave = u"idScriptPergunta"_s;
const QString PerguntaOrdem = u"nnOrdem"_s;
const QString PerguntaTexto = u"dsPergunta"_s;
const QString PerguntaNPS = u"flNPS"_s;
constexpr int TamanhoPerguntaScript = 200;
constexpr int OperacaoScript = 100000119;

// The evaluation type of a question in SQL, worded as TipoAvaliacao words it.
QString sqlTipoAvaliacao(const QString& alias) {
    return u"CASE WHEN "_s + alias + u".flNPS = 1 THEN '"_s +
           TfrmCadScriptAtendimento::TipoAvaliacao(true) + u"' ELSE '"_s +
           TfrmCadScriptAtendimento::TipoAvaliacao(false) + u"' END"_s;
}

// Scripts having a question (a question they ask now) for which `condicao` holds.
QString scriptComPergunta(const QString& condicao) {
    return u"EXISTS (SELECT 1 FROM vwScriptPergunta SP WHERE SP.idScript = S.idScript AND "_s +
           condicao + u")"_s;
}

void parametrosPergunta(db::StoredProc& sp, int idScript, const TAbaLinhas::Linha& l) {
    sp.ParamByName(u"@idScriptPergunta"_s).Value = l.value(PerguntaChave);
    sp.ParamByName(ScriptChave).Value = idScript;
    sp.ParamByName(u"@nnOrdem"_s).Value = l.value(PerguntaOrdem);
    sp.ParamByName(u"@dsPergunta"_s).Value = l.value(PerguntaTexto);
    sp.ParamByName(u"@flNPS"_s).Value = l.value(PerguntaNPS).toBool();
}
} // namespace

QString TfrmCadScriptAtendimento::TipoAvaliacao(bool nps) {
    return nps ? u"NPS"_s : u"SATISFAÇÃO"_s;
}

TfrmCadScriptAtendimento::TfrmCadScriptAtendimento(QWidget* parent)
    : TfrmCad_SPMestreDetalhe(parent) {
    setObjectName(u"frmCadScriptAtendimento"_s);
    setWindowTitle(u"Cadastro de Script"_s);
    SPI.setProcedureName(u"SPIcomScriptAtendimento"_s);
    SPU.setProcedureName(u"SPUcomScriptAtendimento"_s);
    SPD.setProcedureName(u"SPDcomScriptAtendimento"_s);
    Localiza.Adiciona(u"Descritor"_s, u"S.dsTitulo"_s);
    Localiza.Adiciona(u"Questão"_s, [](const db::Dialect& d, const QString& p) {
        return scriptComPergunta(d.contains(u"SP.dsPergunta"_s, p));
    });
    Localiza.Adiciona(u"Tipo da Avaliação"_s, [](const db::Dialect& d, const QString& p) {
        return scriptComPergunta(d.contains(sqlTipoAvaliacao(u"SP"_s), p));
    });
    // The operation of the "Script" menu guards every write of the form.
    setTagInclui(OperacaoScript);
    setTagAltera(OperacaoScript);
    setTagExclui(OperacaoScript);
    Documento = true;
    pgcDados->setTabText(0, u"Dados"_s);

    auto* raiz = new QVBoxLayout(tbsPrincipal);
    auto* topo = new QGridLayout;
    edtTitulo = NovoEdit(tbsPrincipal, "edtTitulo", u"Identificador do Script"_s, 100);
    MaiusculasAoDigitar(edtTitulo);
    chkDesativado = NovaCaixa(tbsPrincipal, "chkDesativado", u"Questionário desativado"_s);
    Celula(topo, 0, 0, u"Identificador do Script:"_s, edtTitulo);
    topo->addWidget(chkDesativado, 1, 1, Qt::AlignBottom);
    topo->setColumnStretch(0, 1);
    raiz->addLayout(topo);

    TAbaLinhas::Config c;
    c.nomeLista = u"lsvPerguntas"_s;
    c.colunas = {{PerguntaOrdem, u"Ordem"_s, 60,
                  [](const QVariant& v) {
                      return QStringLiteral("%1").arg(v.toInt(), 3, 10, QLatin1Char('0'));
                  }},
                 {PerguntaTexto, u"Pergunta"_s, 420, {}},
                 {PerguntaNPS, u"Tipo da Avaliação"_s, 120,
                  [](const QVariant& v) { return TipoAvaliacao(v.toBool()); }}};
    c.colunaChave = PerguntaChave;
    c.consulta = u"SELECT idScriptPergunta, nnOrdem, dsPergunta, flNPS FROM vwScriptPergunta "
                 "WHERE idScript = :idDono ORDER BY nnOrdem, idScriptPergunta"_s;
    c.leCampos = [this](TAbaLinhas::Linha& l) {
        const QString pergunta = edtPergunta->text().trimmed();
        if (pergunta.isEmpty()) return Recusa(u"Descreva a pergunta"_s, edtPergunta);
        // A new question is numbered after the lines listed; one brought back
        // from the list keeps its number.
        if (!l.contains(PerguntaOrdem))
            l.set(PerguntaOrdem, static_cast<int>(abaPerguntas->Linhas().size()) + 1);
        l.set(PerguntaTexto, pergunta);
        l.set(PerguntaNPS, chkNPS->isChecked());
        return true;
    };
    c.mostraCampos = [this](const TAbaLinhas::Linha& l) {
        edtPergunta->setText(l.value(PerguntaTexto).toString().trimmed());
        chkNPS->setChecked(l.value(PerguntaNPS).toBool());
        edtPergunta->setFocus();
    };
    // "Questão NPS" keeps its state from one question to the next.
    c.limpaCampos = [this] { edtPergunta->clear(); };
    c.procInsere = u"SPIcomScriptPergunta"_s;
    c.parametrosInsere = parametrosPergunta;
    c.procAltera = u"SPUcomScriptPergunta"_s;
    c.parametrosAltera = parametrosPergunta;
    c.procExclui = u"SPDcomScriptPergunta"_s;
    c.parametrosExclui = [](db::StoredProc& sp, const TAbaLinhas::Linha& l) {
        sp.ParamByName(u"@idScriptPergunta"_s).Value = l.value(PerguntaChave);
    };
    abaPerguntas = new TAbaLinhas(c, this, tbsPrincipal);
    abaPerguntas->setObjectName(u"abaPerguntas"_s);
    lsvPerguntas = abaPerguntas->lsvLinhas;
    lsvPerguntas->setToolTip(u"Pressione DELETE para apagar"_s);
    QWidget* campos = abaPerguntas->pnlCampos;
    auto* linha = new QGridLayout(campos);
    linha->setContentsMargins(0, 0, 0, 0);
    edtPergunta = NovoEdit(campos, "edtPergunta", u"Pergunta"_s, TamanhoPerguntaScript);
    chkNPS = NovaCaixa(campos, "chkNPS", u"Questão NPS"_s);
    Celula(linha, 0, 0, u"Pergunta (500):"_s, edtPergunta);
    linha->addWidget(chkNPS, 1, 1);
    linha->setColumnStretch(0, 1);
    raiz->addWidget(abaPerguntas, 1);
    raiz->addWidget(new QLabel(u"Pressione DELETE para apagar"_s, tbsPrincipal));
    AdicionaAbaLinhas(abaPerguntas);
    resize(720, 520);
}

void TfrmCadScriptAtendimento::MontaQry(bool PreencherCampos) {
    MontaLista(u"SELECT S.idScript, S.dsTitulo, S.flDesativado, "
               "(SELECT COUNT(*) FROM vwScriptPergunta P WHERE P.idScript = S.idScript) AS QT "
               "FROM comScriptAtendimento S"_s,
               u"S.idScript"_s, u"S.dsTitulo, S.idScript"_s, PreencherCampos);
}

void TfrmCadScriptAtendimento::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(u"dsTitulo"_s, u"Título"_s, 200, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"QT"_s, u"Qt. Perguntas"_s, 180, taLeftJustify, dbg, 0);
}

void TfrmCadScriptAtendimento::SetInsert() {
    SPI.ParamByName(ScriptChave).Direction = db::ParamDirection::InputOutput;
    SPI.ParamByName(u"@dsTitulo"_s).Value = edtTitulo->text();
    SPI.ParamByName(u"@flDesativado"_s).Value = chkDesativado->isChecked();
    SPI.ParamByName(u"@idUsuario"_s).Value = Local->idUsuario;
}

void TfrmCadScriptAtendimento::SetUpdate() {
    SPU.ParamByName(ScriptChave).Value = ChaveID;
    SPU.ParamByName(u"@dsTitulo"_s).Value = edtTitulo->text();
    SPU.ParamByName(u"@flDesativado"_s).Value = chkDesativado->isChecked();
}

void TfrmCadScriptAtendimento::SetDelete() { SPD.ParamByName(ScriptChave).Value = ChaveID; }

void TfrmCadScriptAtendimento::SetKey() { ChaveID = SPI.ParamByName(ScriptChave).Value.toInt(); }

void TfrmCadScriptAtendimento::SetFields() {
    ChaveID = QRY->FieldByName(u"idScript"_s).AsInteger();
    edtTitulo->setText(QRY->FieldByName(u"dsTitulo"_s).AsString().trimmed());
    chkDesativado->setChecked(QRY->FieldByName(u"flDesativado"_s).AsBoolean());
}

void TfrmCadScriptAtendimento::Foco() {
    edtTitulo->setFocus();
    edtTitulo->selectAll();
}

bool TfrmCadScriptAtendimento::ValidaGravacao() {
    if (edtTitulo->text().trimmed().isEmpty())
        return Recusa(u"Preencha o campo 'Título'!"_s, edtTitulo, true);
    if (abaPerguntas->Linhas().isEmpty())
        return Recusa(u"Adicione perguntas ao script!"_s, lsvPerguntas, true);
    return true;
}
