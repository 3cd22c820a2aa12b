/*
 * Asks whether to print the receipt of one paid instalment and, on the button, builds its data and
 * sends it to the report. Button2Click runs MontaRecibo for ChaveID, loads the layout, binds the
 * two queries under the names "Recibo" and "Formas", and then previews or prints. ChaveID has to
 * be set before the button is pressed, because it is read only at that moment.
 */
#include "ufrmImpRecibo.h"
#include "Layouts.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Query.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// "99.999.999/9999-99" from the 14 digits the store keeps.
QString cnpjFormatado(const QString& coluna) {
    // Builds an SQL expression, not a value: each %1 becomes the column name, so the database does
    // the formatting. A stored 12345678000195 is cut into 12, 345, 678, 0001 and 95 and comes out
    // as 12.345.678/0001-95. A null column gives null, since || with null is null.
    return QStringLiteral("SUBSTR(%1, 1, 2) || '.' || SUBSTR(%1, 3, 3) || '.' || SUBSTR(%1, 6, 3) "
                          "|| '/' || SUBSTR(%1, 9, 4) || '-' || "
                          "SUBSTR(%1, 13, 2)")
            .arg(coluna);
}
} // namespace

TfrmImpRecibo::TfrmImpRecibo(QWidget* parent) : TfrmSimples(parent) {
    setObjectName(QStringLiteral("frmImpRecibo"));
    setWindowTitle(QStringLiteral("Comprovante de Pagamento"));
    qryDados = new db::Query(DM->ADOConnection1, this);
    qryDados->setObjectName(QStringLiteral("qryDados"));
    qryFormas = new db::Query(DM->ADOConnection1, this);
    qryFormas->setObjectName(QStringLiteral("qryFormas"));
    Label1 = new QLabel(QStringLiteral("Gostaria de imprimir o comprovante de pagamento ?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    chkVisualizacao = new QCheckBox(QStringLiteral("Visualizar Impressão"), this);
    chkVisualizacao->setObjectName(QStringLiteral("chkVisualizacao"));
    Button2 = new QPushButton(QStringLiteral("Imprimir"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // In a Qt dialog an auto-default button can be pressed by Enter from another widget; with this
    // off, Enter elsewhere does not start a print.
    Button2->setAutoDefault(false);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Label1);
    auto* b = new QHBoxLayout;
    b->addWidget(chkVisualizacao);
    b->addStretch();
    b->addWidget(Button2);
    l->addLayout(b);
    Liga(Button2, &QPushButton::clicked, [this] { Button2Click(); });
}

// Can be called again for another instalment: each query is closed and its parameters and text are
// set afresh before it opens. Both statements demand a non-null vlPago, so an unpaid or unknown
// key leaves both datasets empty.
void TfrmImpRecibo::MontaRecibo(int idFatura) {
    qryDados->Close();
    qryDados->Parameters.Clear();
    // vlFatura here already includes the interest, while the discount stays in its own column: 100
    // with 5 of interest is shown as 105. The joins are LEFT because an instalment belongs to a
    // sale or a duplicata, and the side that does not apply is null. Codigo and nmCliente
    // therefore take the sale first and fall back to the duplicata.
    qryDados->SQL.setText(
            QStringLiteral(
                    "SELECT F.idFatura, F.cdReferencia, F.dtVencimento, ivelo_now() AS "
                    "dtImpressao, F.dtPago, "
                    "F.vlFatura + COALESCE(F.vlJuros, 0) AS vlFatura, COALESCE(F.vlDesconto, 0) AS "
                    "vlDesconto, F.vlPago, "
                    "U.idUsuario, U.NomeEUsuario, L.nmLoja, %1 AS cdCNPJ, L.cdIE, "
                    "UPPER(L.nmRazaoSocial) AS nmRazaoSocial, "
                    "UPPER(L.nmLogradouro || ', ' || COALESCE(L.nnEndereco, '')) AS nmLogradouro, "
                    "UPPER(L.nmBairro || ' - ' || L.nmCidade || ' - ' || L.sgEstado) AS nmBairro, "
                    "CASE WHEN V.idVenda IS NOT NULL THEN 'Cód Venda :' || CAST(V.cdVenda AS TEXT) "
                    "ELSE 'Cód Duplicata :' || CAST(D.cdDuplicata AS TEXT) END AS Codigo, "
                    "COALESCE(PV.nmPessoa, PD.nmPessoa) AS nmCliente "
                    "FROM tbgFatura F "
                    "LEFT JOIN vwUsuario U ON U.idUsuario = F.idUsuario "
                    "LEFT JOIN vwLoja L ON L.idLoja = F.idLojaBaixa "
                    "LEFT JOIN tbgVenda V ON V.idVenda = F.idVenda LEFT JOIN tbgPessoa PV ON "
                    "PV.idPessoa = V.idPessoa "
                    "LEFT JOIN finDuplicata D ON D.idDuplicata = F.idDuplicata LEFT JOIN tbgPessoa "
                    "PD ON PD.idPessoa = D.idPessoa "
                    "WHERE F.idFatura = :f AND F.vlPago IS NOT NULL")
                    .arg(cnpjFormatado(QStringLiteral("L.cdCNPJ"))));
    qryDados->ParamByName(QStringLiteral("f")).Value = idFatura;
    Local->AbreConexao(*qryDados);
    // One method on the instalment itself, or every line of the latest
    // multi-method payment that settled it.
    qryFormas->Close();
    qryFormas->Parameters.Clear();
    // The two halves exclude each other. The first joins on idFormaPagamentoBaixa, so it yields
    // nothing when that is null, and the second requires it to be null. With no method on the
    // instalment and payments 7 and 9 linked to it, the lines of payment 9 are listed. UNION ALL
    // keeps two equal lines, such as the same amount paid twice by one method.
    qryFormas->SQL.setText(
            QStringLiteral("SELECT FP.dsFormaPagamento, F.vlPago AS vlPagamento, "
                           "F.cdAutorizacaoMaquineta AS cdAutorizacao "
                           "FROM tbgFatura F INNER JOIN finFormaPagamento FP ON "
                           "FP.idFormaPagamento = F.idFormaPagamentoBaixa "
                           "WHERE F.idFatura = :f AND F.vlPago IS NOT NULL "
                           "UNION ALL "
                           "SELECT FP.dsFormaPagamento, PF.vlPagamento, PF.cdAutorizacao "
                           "FROM finPagamentoFormaPagamento PF INNER JOIN finFormaPagamento FP ON "
                           "FP.idFormaPagamento = PF.idFormaPagamento "
                           "INNER JOIN tbgFatura F ON F.idFatura = :f AND F.vlPago IS NOT NULL AND "
                           "F.idFormaPagamentoBaixa IS NULL "
                           "WHERE PF.idPagamento = (SELECT MAX(L.idPagamento) FROM "
                           "finPagamentoFatura L WHERE L.idFatura = :f)"));
    qryFormas->ParamByName(QStringLiteral("f")).Value = idFatura;
    Local->AbreConexao(*qryFormas);
}

// The data is rebuilt on each click, so a second print reads the instalment again. The layout is
// loaded before the datasets are bound to the report.
void TfrmImpRecibo::Button2Click() {
    MontaRecibo(ChaveID);
    recebiveis::CarregaLayout(frxRecibo, QStringLiteral("ReciboPagamento.fr3"),
                              QStringLiteral("ReciboPagamento.ivr"));
    frxRecibo.setDataset(QStringLiteral("Recibo"), *qryDados);
    frxRecibo.setDataset(QStringLiteral("Formas"), *qryFormas);
    if (chkVisualizacao->isChecked())
        frxRecibo.showPreview(this);
    else {
        // Printing takes an explicit prepare first, whereas the preview is a single call.
        frxRecibo.prepare();
        frxRecibo.print(true, this);
    }
}
