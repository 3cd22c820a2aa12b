#include "ufrmCadOcorrencia.h"
#include "core/CamposCadastro.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/EditMask.h"
#include "platform/ui/TButtonedEdit.h"
#include "receivables/ledger/ufrmLocalizaVendaDuplicata.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {
const QString MascaraDataOcorrencia = u"!99/99/9999;1;_"_s;
const QString FormatoDataOcorrencia = u"dd/MM/yyyy"_s;
const QString SemProduto = u"--SEM PRODUTO"_s;
const QString RotuloRegistrado = u"Registrado Por: "_s;
constexpr int TamanhoDescricao = 500;

QDate dataOcorrenciaDigitada(const QLineEdit* e) {
    return QDate::fromString(ui::maskText(e).trimmed(), FormatoDataOcorrencia);
}
} // namespace

TfrmCadOcorrencia::TfrmCadOcorrencia(QWidget* parent) : TfrmCad_SP(parent) {
    setObjectName(u"frmCadOcorrencia"_s);
    setWindowTitle(u"Cadastro de Ocorrência"_s);
    SPI.setProcedureName(u"SPItbgOcorrencia"_s);
    SPD.setProcedureName(u"SPDtbgOcorrencia"_s);
    setTagExclui(OpExcluir);
    // The newest first: what the back office works on is what just happened.
    LinhasLista = 30;
    Localiza.Adiciona(u"Tipo de Ocorrência"_s, u"T.nmTipoOcorrencia"_s);
    Localiza.Adiciona(u"Usuário"_s, u"U.nmUsuario"_s);
    // The day is bound by MontaQry (a typed text is no date to compare).
    Localiza.Adiciona(u"Data"_s, [](const db::Dialect&, const QString&) { return QString(); });
    Localiza.Adiciona(u"Cód. Venda"_s, u"V.cdVenda"_s, TipoLocaliza::Numero);
    qryDados = new db::Query(DM->ADOConnection1, this);
    qryDados->setObjectName(u"qryDados"_s);

    auto* g = new QGridLayout(tbsDados);
    cbbTipoOcorrencia = NovoCombo(tbsDados, "cbbTipoOcorrencia", u"Tipo de Ocorrência"_s);
    edtVenda = NovoCampo<TButtonedEdit>(tbsDados, "edtVenda", u"Cód. Venda"_s);
    edtVenda->setNome(u"edtVenda"_s);
    edtOcorrencia =
            NovoEditMascara(tbsDados, "edtOcorrencia", u"Data Ocorrência"_s, MascaraDataOcorrencia);
    cbbProdutoVenda = NovoCombo(tbsDados, "cbbProdutoVenda", u"Produto Venda"_s);
    edtDescricao = NovoCampo<QPlainTextEdit>(tbsDados, "edtDescricao", u"Descrição"_s);
    edtDescricao->setTabChangesFocus(true);
    LimitaTexto(edtDescricao, TamanhoDescricao);
    lblRegistrado = new QLabel(tbsDados);
    lblRegistrado->setObjectName(u"lblRegistrado"_s);
    Celula(g, 0, 0, u"Tipo de Ocorrência*"_s, cbbTipoOcorrencia, 2);
    Celula(g, 1, 0, u"Cód. Venda (Opcional)"_s, edtVenda);
    Celula(g, 1, 1, u"Data Ocorrência*"_s, edtOcorrencia);
    Celula(g, 2, 0, u"Produto Venda*"_s, cbbProdutoVenda, 2);
    Celula(g, 3, 0, u"Descrição*"_s, edtDescricao, 2);
    g->addWidget(lblRegistrado, 8, 0, 1, 2);
    g->setRowStretch(7, 1);
    resize(760, 480);

    Liga(cmbLocalizaPor, &QComboBox::currentIndexChanged, &TfrmCadOcorrencia::cmbLocalizaPorChange);
    Liga(edtVenda, &TButtonedEdit::RightButtonClick, &TfrmCadOcorrencia::edtVendaRightButtonClick);
}

void TfrmCadOcorrencia::MontaQry(bool PreencherCampos) {
    QRY->Close();
    QRY->SQL.Clear();
    QRY->Parameters.Clear();
    QRY->SQL.Add(u"SELECT O.idOcorrencia, O.idUsuarioRegistro, O.dtOcorrencia, O.idTipoOcorrencia, "
                 u"O.idVenda, O.dsObservacao, "
                 "O.idProduto, T.nmTipoOcorrencia, U.nmUsuario, V.cdVenda, P.dsProduto "
                 "FROM tbgOcorrencia O "
                 "JOIN tbgTipoOcorrencia T ON T.idTipoOcorrencia = O.idTipoOcorrencia "
                 "JOIN vwUsuario U ON U.idUsuario = O.idUsuarioRegistro "
                 "LEFT JOIN tbgVenda V ON V.idVenda = O.idVenda "
                 "LEFT JOIN tbgProduto P ON P.idProduto = O.idProduto "
                 "WHERE 1 = 1"_s);
    if (FiltraPelaChave(PreencherCampos)) {
        QRY->SQL.Add(u"AND O.idOcorrencia = :ChaveID"_s);
        QRY->ParamByName(u"ChaveID"_s).Value = ChaveID;
    } else if (Op == TOperacao::l && cmbLocalizaPor->currentIndex() == PorData) {
        // Every occurrence of that day; a text that is no date finds none.
        const QDate dia = dataOcorrenciaDigitada(EdtTextoLocaliza);
        QRY->SQL.Add(u"AND O.dtOcorrencia >= :dia AND O.dtOcorrencia < :diaSeguinte"_s);
        QRY->ParamByName(u"dia"_s).Value = dia.isValid() ? QVariant(dia.startOfDay()) : QVariant();
        QRY->ParamByName(u"diaSeguinte"_s).Value =
                dia.isValid() ? QVariant(dia.addDays(1).startOfDay()) : QVariant();
    } else if (Op == TOperacao::l) {
        const QString c = CondicaoLocaliza();
        if (!c.isEmpty()) QRY->SQL.Add(c);
    }
    QRY->SQL.Add(u"ORDER BY O.dtOcorrencia DESC, O.idOcorrencia DESC"_s);
    const QString limite = LimiteLista();
    if (!limite.isEmpty()) QRY->SQL.Add(limite.trimmed());
}

void TfrmCadOcorrencia::RetornaDados() {
    // Warranty types belong to warranty requests; deactivated ones to nobody.
    MontaComboSQL(qryDados,
                  u"SELECT idTipoOcorrencia, nmTipoOcorrencia FROM tbgTipoOcorrencia "
                  "WHERE flDesativada = 0 AND flGeraGarantia = 0 ORDER BY nmTipoOcorrencia"_s,
                  u"SELECIONE UM TIPO"_s, u"idTipoOcorrencia"_s, u"nmTipoOcorrencia"_s,
                  cbbTipoOcorrencia);
}

void TfrmCadOcorrencia::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(u"cdVenda"_s, u"Cód Venda"_s, 100, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"nmTipoOcorrencia"_s, u"Tipo Ocorrência"_s, 200, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"dtOcorrencia"_s, u"Data"_s, 100, taLeftJustify, dbg, 2);
    TGeral::AdicionaColuna(u"nmUsuario"_s, u"Usuário"_s, 200, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"dsProduto"_s, u"Produto"_s, 200, taLeftJustify, dbg, 0);
}

void TfrmCadOcorrencia::SetInsert() {
    SPI.ParamByName(u"@idOcorrencia"_s).Value = QVariant();
    SPI.ParamByName(u"@idUsuarioRegistro"_s).Value = Local->idUsuario;
    SPI.ParamByName(u"@dtOcorrencia"_s).Value = dataOcorrenciaDigitada(edtOcorrencia).startOfDay();
    SPI.ParamByName(u"@idTipoOcorrencia"_s).Value = TGeral::ChaveComboBox(cbbTipoOcorrencia);
    SPI.ParamByName(u"@idVenda"_s).Value = idVenda > 0 ? QVariant(idVenda) : QVariant();
    SPI.ParamByName(u"@dsObservacao"_s).Value = edtDescricao->toPlainText();
    SPI.ParamByName(u"@idProduto"_s).Value =
            cbbProdutoVenda->currentIndex() > 0 ? QVariant(TGeral::ChaveComboBox(cbbProdutoVenda))
                                                : QVariant();
}

void TfrmCadOcorrencia::SetDelete() { SPD.ParamByName(u"@idOcorrencia"_s).Value = ChaveID; }

void TfrmCadOcorrencia::SetKey() { ChaveID = SPI.ParamByName(u"@idOcorrencia"_s).Value.toInt(); }

void TfrmCadOcorrencia::SetFields() {
    ChaveID = QRY->FieldByName(u"idOcorrencia"_s).AsInteger();
    idVenda = QRY->FieldByName(u"idVenda"_s).AsInteger();
    edtVenda->setText(QRY->FieldByName(u"cdVenda"_s).AsString().trimmed());
    edtDescricao->setPlainText(QRY->FieldByName(u"dsObservacao"_s).AsString());
    edtOcorrencia->setText(QRY->FieldByName(u"dtOcorrencia"_s)
                                   .AsDateTime()
                                   .date()
                                   .toString(FormatoDataOcorrencia));
    lblRegistrado->setText(RotuloRegistrado +
                           QRY->FieldByName(u"nmUsuario"_s).AsString().trimmed());
    MontaProdutos(QRY->FieldByName(u"idProduto"_s).AsInteger());
    // A type no longer offered (deactivated, or of warranties) shows no type.
    TGeral::LocalizaItemComboBox(cbbTipoOcorrencia,
                                 QRY->FieldByName(u"idTipoOcorrencia"_s).AsInteger());
}

void TfrmCadOcorrencia::Foco() {
    edtOcorrencia->setFocus();
    edtOcorrencia->selectAll();
}

bool TfrmCadOcorrencia::ValidaGravacao() {
    if (TGeral::ChaveComboBox(cbbTipoOcorrencia) <= 0)
        return Recusa(u"Informe o Tipo de Ocorrência"_s, cbbTipoOcorrencia, true);
    if (!dataOcorrenciaDigitada(edtOcorrencia).isValid())
        return Recusa(u"Informe a data da ocorrência"_s, edtOcorrencia, true);
    if (edtDescricao->toPlainText().trimmed().isEmpty())
        return Recusa(u"Informe a descrição da ocorrência"_s, edtDescricao, true);
    if (idVenda <= 0) return Recusa(u"Informe o Número da Venda"_s, edtVenda, true);
    return true;
}

void TfrmCadOcorrencia::tbtIncluiClick() {
    TfrmCad_SP::tbtIncluiClick();
    if (Op != TOperacao::i) return;
    edtOcorrencia->setText(Local->dtServidor.date().toString(FormatoDataOcorrencia));
    idVenda = 0;
    edtVenda->clear();
    lblRegistrado->setText(RotuloRegistrado + Local->Nome);
    MontaProdutos();
    Foco();
}

void TfrmCadOcorrencia::tbtAlteraClick() {
    Local->MSG_OK(u"Não é Possível Alterar uma Ocorrência"_s, true);
}

void TfrmCadOcorrencia::cmbLocalizaPorChange() {
    EdtTextoLocaliza->clear();
    ui::setEditMask(EdtTextoLocaliza,
                    cmbLocalizaPor->currentIndex() == PorData ? MascaraDataOcorrencia : QString());
}

void TfrmCadOcorrencia::edtVendaRightButtonClick() {
    if (Op != TOperacao::i) return;
    TfrmLocalizaVendaDuplicata f;
    f.flSoVenda = true;
    if (Local->ShowModal(f) != mrOk) return;
    DefineVenda(f.ChaveID, QString::number(f.ChaveCD));
}

void TfrmCadOcorrencia::DefineVenda(int venda, const QString& cdVenda) {
    idVenda = venda;
    edtVenda->setText(cdVenda.trimmed());
    MontaProdutos();
}

void TfrmCadOcorrencia::MontaProdutos(int selecionado) {
    // A product sold twice in the sale is offered once.
    MontaComboSQL(qryDados,
                  u"SELECT DISTINCT P.idProduto, P.dsProduto FROM tbgVendaProduto VP "
                  "JOIN vwProduto P ON P.idProdutoLoja = VP.idProdutoLoja "
                  "WHERE VP.idVenda = :idVenda ORDER BY P.dsProduto"_s,
                  SemProduto, u"idProduto"_s, u"dsProduto"_s, cbbProdutoVenda, selecionado,
                  Binds{{u"idVenda"_s, idVenda}});
}
