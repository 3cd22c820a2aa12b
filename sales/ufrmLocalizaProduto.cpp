#include "ufrmLocalizaProduto.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/StoredProc.h"
#include "platform/ui/DBGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

TfrmLocalizaProduto::TfrmLocalizaProduto(QWidget* parent) : TfrmLocaliza(parent) {
    setObjectName(QStringLiteral("frmLocalizaProduto"));
    setWindowTitle(QStringLiteral("Localizar Produto"));
    for (QLabel* l : findChildren<QLabel*>()) {
        if (l->text() == QStringLiteral("Pesquisar Por:"))
            l->setText(QStringLiteral("Localizar por:"));
        else if (l->text() == QStringLiteral("Filtro:"))
            l->setText(QStringLiteral("Informação a ser pesquisada:"));
    }
    Localiza.Adiciona(QStringLiteral("Cód. Produto"), QStringLiteral("X.cdProduto"));
    Localiza.Adiciona(QStringLiteral("Descrição"), QStringLiteral("X.dsProduto"));
    Localiza.Adiciona(QStringLiteral("Referência"), QStringLiteral("X.cdReferencia"));
    dbg->addColumn({QStringLiteral("cdProduto"), QStringLiteral("Código"), 80});
    dbg->addColumn({QStringLiteral("dsProduto"), QStringLiteral("Descrição"), 300});
    dbg->addColumn({QStringLiteral("qtEstoque"), QStringLiteral("Qtde."), 40, Qt::AlignCenter});
    dbg->addColumn({QStringLiteral("vlVenda"), QStringLiteral("Valor"), 80,
                    Qt::AlignRight | Qt::AlignVCenter, db::ColumnFormat::Money});
    resize(640, 420);
}

void TfrmLocalizaProduto::MontaQry() {
    // qtEstoque is what the grid shows: "-" where the stock is not limited.
    const QString semLimite =
            flEntrada ? QStringLiteral("1") : QStringLiteral("COALESCE(V.flSemContagem, 0)");
    const QString tributacao =
            QStringLiteral("(SELECT T.vlBruto FROM tbgTributacaoProduto T WHERE T.idProduto = %1 "
                           "ORDER BY T.idTributacaoProduto DESC") +
            db::Dialect::limit(1) + QLatin1Char(')');
    QString loja =
            QStringLiteral(
                    "SELECT DISTINCT V.idProdutoLoja, V.idProduto, V.cdProduto, V.cdReferencia, "
                    "V.dsProduto, V.qtAtual, "
                    "CASE WHEN %1 = 1 THEN '-' ELSE CAST(V.qtAtual AS TEXT) END AS qtEstoque, "
                    "V.nmMarca, V.nmModelo, V.nmFabricante, V.vlVenda, COALESCE(V.flSemContagem, "
                    "0) AS flSemContagem, "
                    "V.flValorTabela, V.idGrupo, %2 AS vlBruto "
                    "FROM vwProduto V WHERE V.idLoja = :loja AND V.idStatus = 1")
                    .arg(semLimite, tributacao.arg(QStringLiteral("V.idProduto")));
    if (flSomenteProdutoComNF)
        loja += QStringLiteral(" AND EXISTS (SELECT 1 FROM estMovimentoProduto MP JOIN "
                               "estMovimento M ON M.idMovimento = MP.idMovimento "
                               "WHERE MP.idProduto = V.idProduto AND M.idLoja = V.idLoja AND "
                               "M.idNota IS NOT NULL)");
    QString sql = loja;
    if (!flSomenteProdutoComNF)
        sql += QStringLiteral(" UNION SELECT 0, P.idProduto, P.cdProduto, P.cdReferencia, "
                              "P.dsProduto, 0, '-', MA.nmMarca, MO.nmModelo, "
                              "F.nmFabricante, P.vlVenda, COALESCE(P.flSemContagem, 0), "
                              "COALESCE(G.flValorTabela, 0), P.idGrupo, %1 "
                              "FROM tbgProduto P LEFT JOIN tbgGrupo G ON G.idGrupo = P.idGrupo "
                              "LEFT JOIN tbgMarca MA ON MA.idMarca = P.idMarca LEFT JOIN tbgModelo "
                              "MO ON MO.idModelo = P.idModelo "
                              "LEFT JOIN tbgFabricante F ON F.idFabricante = P.idFabricante "
                              "WHERE P.idGrupo = %2 AND P.idStatus = 1 AND NOT EXISTS "
                              "(SELECT 1 FROM estProdutoLoja PL WHERE PL.idProduto = P.idProduto "
                              "AND PL.idLoja = :loja)")
                       .arg(tributacao.arg(QStringLiteral("P.idProduto")))
                       .arg(GrupoLentes);
    QRY->Parameters.Clear();
    QRY->SQL.setText(QStringLiteral("SELECT X.* FROM (") + sql +
                     QStringLiteral(") X WHERE 1 = 1 ") + CondicaoLocaliza() +
                     QStringLiteral(" ORDER BY X.dsProduto"));
    QRY->ParamByName(QStringLiteral("loja")).Value = idLoja;
}

// An empty text lists everything.
void TfrmLocalizaProduto::btnBuscarClick() {
    QRY->Close();
    MontaQry();
    Local->AbreConexao(*QRY);
}

void TfrmLocalizaProduto::btnSelecionarClick() {
    if (!QRY->Active() || QRY->IsEmpty()) return;
    auto texto = [this](const char* campo) {
        return QRY->FieldByName(QLatin1String(campo)).AsString().trimmed();
    };
    TProduto p;
    p.idProdutoLoja = QRY->FieldByName(QStringLiteral("idProdutoLoja")).AsInteger();
    p.idProduto = QRY->FieldByName(QStringLiteral("idProduto")).AsInteger();
    p.dsProduto = texto("dsProduto");
    p.cdProduto = texto("cdProduto");
    p.cdReferencia = texto("cdReferencia");
    p.nmMarca = texto("nmMarca");
    p.nmModelo = texto("nmModelo");
    p.nmFabricante = texto("nmFabricante");
    p.vlTabela = QRY->FieldByName(QStringLiteral("vlVenda")).AsFloat();
    p.vlBruto = QRY->FieldByName(QStringLiteral("vlBruto")).AsFloat();
    p.flSemContagem = QRY->FieldByName(QStringLiteral("flSemContagem")).AsBoolean();
    p.flValorTabela = QRY->FieldByName(QStringLiteral("flValorTabela")).AsBoolean();
    p.idGrupo = QRY->FieldByName(QStringLiteral("idGrupo")).AsInteger();
    p.flEstoqueIlimitado = texto("qtEstoque") == QStringLiteral("-");
    if (p.idProdutoLoja == 0) {
        db::StoredProc sp(DM->ADOConnection1, QStringLiteral("SPIestProdutoLoja"));
        sp.ParamByName(QStringLiteral("@idProdutoLoja")).Direction = db::ParamDirection::Output;
        sp.ParamByName(QStringLiteral("@idProduto")).Value = p.idProduto;
        sp.ParamByName(QStringLiteral("@qtAtual")).Value = 0;
        sp.ParamByName(QStringLiteral("@qtIdeal")).Value = 0;
        sp.ParamByName(QStringLiteral("@idLoja")).Value = idLoja;
        sp.ExecProc();
        // A row another workstation created meanwhile comes back as well.
        p.idProdutoLoja = sp.ParamByName(QStringLiteral("@idProdutoLoja")).Value.toInt();
        if (p.idProdutoLoja <= 0) {
            Local->MSG_OK(QStringLiteral("Não foi possível criar o estoque do produto na loja."),
                          true);
            return;
        }
        p.flEstoqueIlimitado = true;
    }
    if (!p.flEstoqueIlimitado) {
        const int qt = QRY->FieldByName(QStringLiteral("qtAtual")).AsInteger();
        p.qtAtual = qt > 0 ? qt : 0;
        if (qt < 1) {
            Local->MSG_OK(QStringLiteral("Produto em falta no estoque!"));
            return;
        }
    }
    Produto = p;
    idProdutoLoja = p.idProdutoLoja;
    setModalResult(mrOk);
}
