#include "ufrmLocalizaProdutoLoja.h"
#include "core/Local.h"
#include "platform/ui/DBGrid.h"

#include <QComboBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

TfrmLocalizaProdutoLoja::TfrmLocalizaProdutoLoja(QWidget* parent) : TfrmLocaliza(parent) {
    setObjectName(u"frmLocalizaProdutoLoja"_s);
    setWindowTitle(u"Localiza Produto Loja"_s);
    qry = QRY;
    Localiza.Adiciona(u"Códido de Barras"_s, u"V.cdProduto"_s, TipoLocaliza::IgualTexto);
    Localiza.Adiciona(u"Descrição"_s, u"V.dsProduto"_s);
    Localiza.Adiciona(u"Referência"_s, u"V.cdReferencia"_s);
    Localiza.PreencheCombo(cmbLocalizaPor);
    resize(760, 440);
}

void TfrmLocalizaProdutoLoja::FormShow() {
    // A search the caller ran stays; otherwise the list starts empty.
    const bool pronta = QRY->Active();
    TfrmSimples::FormShow();
    if (!pronta && cmbLocalizaPor->currentIndex() < 0) cmbLocalizaPor->setCurrentIndex(0);
    SetVisible();
    edtBuscarPor->setFocus();
}

void TfrmLocalizaProdutoLoja::MontaQry() {
    QRY->Close();
    QRY->Parameters.Clear();
    QString sql = u"SELECT V.idProdutoLoja, V.idProduto, V.cdProduto, V.cdReferencia, V.dsProduto, "
                  u"V.qtAtual, V.nmMarca, V.nmModelo, "
                  "V.nmFabricante, V.vlVenda, V.flSemContagem, V.flValorTabela, V.vlVenda AS "
                  "Valor, V.vlCusto, V.nmLoja, V.idLoja, "
                  "V.flSemContagem AS flSC FROM vwProduto V "_s;
    if (flSolicitacaoGarantia)
        sql += u"JOIN segUsuarioLoja UL ON UL.idLoja = V.idLoja AND UL.idPessoa = :usuario "_s;
    sql += u"WHERE V.idStatus = 1 "_s;
    const QString condicao = CondicaoLocaliza();
    QRY->SQL.setText(sql + condicao + u" ORDER BY V.dsProduto"_s);
    if (flSolicitacaoGarantia) QRY->ParamByName(u"usuario"_s).Value = Local->idUsuario;
}

void TfrmLocalizaProdutoLoja::MontaLista() {
    MontaQry();
    Local->AbreConexao(*QRY);
    SetVisible();
}

void TfrmLocalizaProdutoLoja::SetVisible() {
    dbg->clearColumns();
    TGeral::AdicionaColuna(u"cdProduto"_s, u"Código"_s, 110, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"dsProduto"_s, u"Descrição"_s, 300, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"nmLoja"_s, u"Loja"_s, 150, taLeftJustify, dbg, 0);
    TGeral::AdicionaColuna(u"qtAtual"_s, u"Qtde."_s, 60, taCenter, dbg, 0);
    TGeral::AdicionaColuna(u"Valor"_s, u"Valor"_s, 90, taRightJustify, dbg, 1);
}

void TfrmLocalizaProdutoLoja::btnBuscarClick() {
    if (edtBuscarPor->text().trimmed().isEmpty()) {
        Local->MSG_OK(u"Informe o Campo a ser Pesquisado!"_s, true);
        edtBuscarPor->setFocus();
        return;
    }
    MontaLista();
}
