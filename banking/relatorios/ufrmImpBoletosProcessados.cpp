/*
 * Builds the filter form of the processed boletos report and turns its filters into three queries.
 * The constructor creates the optional periods and the lists, FormShow ticks the usual
 * occurrences, and Prepara reads everything back into one detail SELECT with named parameters.
 * That SELECT is opened for the detail and nested as a subquery for the two summaries, so the
 * three datasets cover the same rows. The index of a period in m_periodos ties together its
 * controls, its column and its parameter prefix.
 */
#include "ufrmImpBoletosProcessados.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/report/SortedDataSource.h"
#include "platform/ui/EditMask.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using report::ColumnKind;
using namespace Qt::StringLiterals;

// The occurrences under their user and movement, as the page groups them.
const report::Columns ColunasBoletosAnalitico{
        {u"Usuario"_s, u"Usuário"_s, ColumnKind::Text},
        {u"cdMovimento"_s, u"Movimento"_s, ColumnKind::Text},
        {u"dsOcorrencia"_s, u"Ocorrência"_s, ColumnKind::Text},
        {u"dsNossoNumero"_s, u"Nosso Número"_s, ColumnKind::Text},
        {u"dsObs"_s, u"Origem"_s, ColumnKind::Text},
        {u"cdReferencia"_s, u"Parcela"_s, ColumnKind::Text},
        {u"dtVencimento"_s, u"Vencimento"_s, ColumnKind::Date},
        {u"vlFatura"_s, u"Vl. Parcela"_s, ColumnKind::Money},
        {u"dtPagoBoletoF"_s, u"Pago Boleto"_s, ColumnKind::Date},
        {u"dtPagoFaturaF"_s, u"Pago Fatura"_s, ColumnKind::Date},
        {u"dtCredito"_s, u"Crédito"_s, ColumnKind::Date},
        {u"vlTarifa"_s, u"Tarifa"_s, ColumnKind::Money},
        {u"vlLiquido"_s, u"Líquido"_s, ColumnKind::Money},
        {u"dtProcessamento"_s, u"Processado"_s, ColumnKind::Date},
        {u"nmLojaEmite"_s, u"Loja Emitente"_s, ColumnKind::Text}};
// The names must match the aliases that the resumo lambda in Prepara gives its columns. The total
// titled Líquido is vlPagoTotal, which adds up vlLiquido and not the amount paid on the
// instalment.
const report::Columns ColunasBoletosResumo{{u"Usuario"_s, u"Usuário"_s, ColumnKind::Text},
                                           {u"QtdBoleto"_s, u"Boletos"_s, ColumnKind::Integer},
                                           {u"vlTarifaTotal"_s, u"Tarifas"_s, ColumnKind::Money},
                                           {u"vlPagoTotal"_s, u"Líquido"_s, ColumnKind::Money}};
const report::Columns ColunasBoletosLojaEmite{
        {u"nmLojaEmite"_s, u"Loja que emitiu"_s, ColumnKind::Text},
        {u"QtdBoleto"_s, u"Boletos"_s, ColumnKind::Integer},
        {u"vlTarifaTotal"_s, u"Tarifas"_s, ColumnKind::Money},
        {u"vlPagoTotal"_s, u"Líquido"_s, ColumnKind::Money}};

} // namespace

TfrmImpBoletosProcessados::TfrmImpBoletosProcessados(QWidget* parent)
    : TfrmRelatorio(TFonteLojas::Atribuidas, parent),
      qryBoletosProcessados(DM->ADOConnection1),
      qryResumo(DM->ADOConnection1),
      qryResumoLojaEmite(DM->ADOConnection1) {
    setObjectName(QStringLiteral("frmImpBoletosProcessados"));
    setWindowTitle(QStringLiteral("Relatório de Boletos Processados"));

    auto* datas = new QGridLayout;
    // Makes one row of the grid and one entry of m_periodos, then returns a copy so the caller can
    // fill the named fields of the class. The calls below fix the indexes: credit is 0, processing
    // 1, boleto payment 2 and instalment payment 3.
    auto periodo = [this, datas](const QString& titulo, const char* chb, const char* ini,
                                 const char* fim, const QString& coluna) {
        Periodo p;
        p.chb = new QCheckBox(titulo, this);
        p.chb->setObjectName(QLatin1String(chb));
        TDefinicaoPeriodo definicao;
        definicao.NomeInicio = QLatin1String(ini);
        definicao.NomeFim = QLatin1String(fim);
        definicao.RotuloInicio = QStringLiteral("Do dia:");
        definicao.RotuloFim = QStringLiteral("Ao dia:");
        definicao.Padrao = TPadraoPeriodo::Hoje;
        definicao.MensagemInicio = QStringLiteral("Digite uma data Inicial");
        definicao.MensagemFim = QStringLiteral("Digite uma data Final");
        p.campo = Filtro->CriaPeriodo(this, definicao);
        p.ini = p.campo->edtInicio;
        p.fim = p.campo->edtFim;
        p.coluna = coluna;
        // Matches the unticked box, since toggled fires only on a change and would not disable the
        // field at the start.
        p.campo->setEnabled(false);
        const int linha = datas->rowCount();
        datas->addWidget(p.chb, linha, 0);
        datas->addWidget(p.campo, linha, 1);
        // Ticked, a period starts at today.
        connect(p.chb, &QCheckBox::toggled, this, [p](bool marcado) {
            // p is captured by value because the local is gone once the row is built, while the
            // connection lives on. Ticking the box again replaces the dates typed before.
            p.campo->setEnabled(marcado);
            if (marcado) p.campo->AplicaPadrao(Local->dtServidor.date());
        });
        m_periodos << p;
        return p;
    };
    const Periodo credito =
            periodo(QStringLiteral("Data de Crédito dos boletos:"), "ChbDataCredito",
                    "EdtDtCreditoIni", "EdtDtCreditoFim", QStringLiteral("BA.dtCredito"));
    ChbDataCredito = credito.chb;
    EdtDtCreditoIni = credito.ini;
    EdtDtCreditoFim = credito.fim;
    const Periodo processamento = periodo(
            QStringLiteral("Data de Processamento dos boletos:"), "ChbDataProcessamento",
            "EdtDtProcessamentoIni", "EdtDtProcessamentoFim", QStringLiteral("A.dtProcessamento"));
    ChbDataProcessamento = processamento.chb;
    EdtDtProcessamentoIni = processamento.ini;
    EdtDtProcessamentoFim = processamento.fim;
    const Periodo boleto = periodo(QStringLiteral("Data do Pagamento dos boletos:"),
                                   "ChbDataPagamentoBoleto", "EdtDtPagamentoIniBoleto",
                                   "EdtDtPagamentoFimBoleto", QStringLiteral("B.dtPago"));
    ChbDataPagamentoBoleto = boleto.chb;
    EdtDtPagamentoIniBoleto = boleto.ini;
    EdtDtPagamentoFimBoleto = boleto.fim;
    const Periodo fatura = periodo(QStringLiteral("Data do Pagamento das Faturas:"),
                                   "ChbDataPagamentoFatura", "EdtDtPagamentoIniFatura",
                                   "EdtDtPagamentoFimFatura", QStringLiteral("F.dtPago"));
    ChbDataPagamentoFatura = fatura.chb;
    EdtDtPagamentoIniFatura = fatura.ini;
    EdtDtPagamentoFimFatura = fatura.fim;

    auto lista = [this](const QString& titulo, const QString& nome, const QString& sql) {
        TListaFiltro* l = Filtro->CriaLista(this, titulo, nome, sql);
        l->chkTodos->setText(QStringLiteral("Marca/desmarca todas"));
        return l;
    };
    // The name shown starts with the occurrence code, and Prepara takes the code back from the
    // first two characters of that text. Changing the format of nome here would break the filter
    // there.
    clbOcorrencia =
            lista(QStringLiteral("Ocorrência:"), QStringLiteral("Ocorrencia"),
                  QStringLiteral(
                          "SELECT CAST(cdOcorrencia AS INTEGER) AS id, cdOcorrencia || ' - ' || "
                          "dsOcorrencia AS nome "
                          "FROM vwSantanderOcorrenciaRetorno ORDER BY cdOcorrencia, dsOcorrencia"));
    // The user's stores issued the boletos; any of them may have received the payment.
    clbLoja = Filtro->CriaLojas(this, QStringLiteral("Loja Emitiu Boleto"));
    clbUnidade = Filtro->CriaUnidades(this, {}, QStringLiteral("Unidade que emitiu o boleto:"));
    clbLojaPaga = Filtro->CriaOutrasLojas(this, QStringLiteral("Loja que pagou a fatura:"),
                                          QStringLiteral("LojaPaga"));
    clbUnidadePaga = Filtro->CriaOutrasUnidades(this, QStringLiteral("Unidade que pagou a fatura:"),
                                                QStringLiteral("UnidadePaga"), clbLojaPaga);
    for (TListaFiltro* l : {clbLoja, clbUnidade, clbLojaPaga, clbUnidadePaga})
        l->chkTodos->setText(QStringLiteral("Marca/desmarca todas"));
    cbbUsuarioProcessamento = new QComboBox(this);
    cbbUsuarioProcessamento->setObjectName(QStringLiteral("cbbUsuarioProcessamento"));
    edtcdVenda = new QLineEdit(this);
    edtcdVenda->setObjectName(QStringLiteral("edtcdVenda"));
    CriaVisualizar(QStringLiteral("btnVisualizar"), QStringLiteral("&Visualizar"));
    ArquivoRelatorio = QStringLiteral("BoletosProcessados.fr3");

    auto* listas = new QGridLayout;
    listas->addWidget(clbOcorrencia, 0, 0, 2, 1);
    listas->addWidget(clbLoja, 0, 1);
    listas->addWidget(clbUnidade, 0, 2);
    listas->addWidget(clbLojaPaga, 1, 1);
    listas->addWidget(clbUnidadePaga, 1, 2);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(QStringLiteral("Usuário que processou os boletos:"), this));
    rodape->addWidget(cbbUsuarioProcessamento, 1);
    rodape->addWidget(new QLabel(QStringLiteral("Cód Venda (Opcional)"), this));
    rodape->addWidget(edtcdVenda);
    rodape->addWidget(btnVisualizar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(datas);
    l->addLayout(listas, 1);
    l->addLayout(rodape);
    resize(900, 640);
}

void TfrmImpBoletosProcessados::FormShow() {
    // The base runs first, because the loop below reads the items of clbOcorrencia and would tick
    // nothing in a list still empty.
    TfrmRelatorio::FormShow();
    // The settlements and fees are what the report is usually asked for.
    for (int i = 0; i < clbOcorrencia->clb->count(); ++i) {
        QListWidgetItem* it = clbOcorrencia->clb->item(i);
        // Upper case makes the match independent of how the view writes the text. Other items keep
        // the state they had; the loop ticks and never clears.
        const QString t = it->text().toUpper();
        if (t.contains(QStringLiteral("LIQUID")) || t.contains(QStringLiteral("TARIF")) ||
            t.contains(QStringLiteral("PAGO")))
            it->setCheckState(Qt::Checked);
    }
    db::Query q(DM->ADOConnection1);
    q.SQL.setText(QStringLiteral("SELECT idUsuario, NomeEUsuario FROM vwUsuario WHERE dtInativo IS "
                                 "NULL ORDER BY NomeEUsuario"));
    Local->AbreConexao(q);
    Local->MontaComboBox(QStringLiteral("-- TODOS OS USUÁRIOS"), QStringLiteral("idUsuario"),
                         QStringLiteral("NomeEUsuario"), cbbUsuarioProcessamento, &q);
}

// Conditions are first written as text with named markers, and abre later gives values to those
// markers under the same tests, so a bound filter added in one place needs its counterpart in the
// other.
bool TfrmImpBoletosProcessados::Prepara() {
    QList<TPeriodo> periodos;
    for (const Periodo& p : std::as_const(m_periodos)) {
        if (!p.chb->isChecked()) {
            // An unticked period keeps its place as an empty TPeriodo, so periodos[i] and
            // m_periodos[i] speak of the same filter. Its invalid Inicio is what makes the later
            // loops skip it.
            periodos << TPeriodo{};
            continue;
        }
        const std::optional<TPeriodo> lido = p.campo->Le();
        // Leaves before any query is closed, so a period that can't be read does not disturb the
        // datasets of an earlier run.
        if (!lido) return false;
        periodos << *lido;
    }

    // The fragments written here start with AND, because the SELECT ends in WHERE 1 = 1; that lets
    // any number of them, even none, be appended.
    QString condicoes;
    // Only boletos issued by the user's stores: none ticked means all of them.
    condicoes += Filtro->CondicaoLojas(QStringLiteral("B.idLojaEmite"));
    condicoes += TFiltroRelatorio::CondicaoIn(QStringLiteral("B.idUnidadeEmite"),
                                              Filtro->SelecaoUnidades().Ids);
    condicoes += TFiltroRelatorio::CondicaoIn(QStringLiteral("F.idLojaBaixa"),
                                              clbLojaPaga->Selecao().Ids);
    condicoes += TFiltroRelatorio::CondicaoIn(QStringLiteral("F.idUnidadeBaixa"),
                                              clbUnidadePaga->Selecao().Ids);
    // The code is cut from the item text, so "06 - LIQUIDAÇÃO" gives "06". The id in the list is
    // the code cast to an integer, which would lose the leading zero. Codes are taken to be two
    // characters long.
    QStringList ocorrencias;
    for (int i = 0; i < clbOcorrencia->clb->count(); ++i)
        if (clbOcorrencia->clb->item(i)->checkState() == Qt::Checked)
            ocorrencias << clbOcorrencia->clb->item(i)->text().left(2);
    // Three ticked occurrences give :oc0, :oc1, :oc2, and abre binds by the same numbers. With
    // none ticked the condition is left out and every occurrence comes, since an empty IN list is
    // not valid SQL.
    QStringList marcadores;
    for (int i = 0; i < ocorrencias.size(); ++i) marcadores << QStringLiteral(":oc%1").arg(i);
    if (!ocorrencias.isEmpty())
        condicoes += QStringLiteral(" AND BA.cdMovimento IN (") +
                     marcadores.join(QStringLiteral(", ")) + QLatin1Char(')');
    // Filters on the user of the return file, A.idUsuario. The Usuario column and the summary by
    // user come from F.idUsuario, so one user chosen here can still give several users on the
    // page.
    const int usuario = TGeral::ChaveComboBox(cbbUsuarioProcessamento);
    if (usuario > 0) condicoes += QStringLiteral(" AND A.idUsuario = :usuarioProcessa");
    // The code is compared as text, so letters typed by mistake match no sale instead of failing a
    // conversion. A typed code also leaves out the duplicatas, for which V is null.
    const QString venda = edtcdVenda->text().trimmed();
    if (!venda.isEmpty())
        condicoes += QStringLiteral(" AND CAST(V.cdVenda AS VARCHAR(20)) = :cdVenda");
    // With just the processing date ticked, index 0 is skipped and index 1 gives a condition on
    // A.dtProcessamento with the prefix periodo1. The prefix keeps the markers of several periods
    // apart within one statement.
    for (int i = 0; i < m_periodos.size(); ++i) {
        if (!periodos[i].Inicio.isValid()) continue;
        condicoes += QStringLiteral(" AND ") +
                     TPeriodo::Condicao(m_periodos[i].coluna, QStringLiteral("periodo%1").arg(i));
    }

    // One row per occurrence in a return file, so a boleto registered and later settled appears
    // twice. The inner joins need the return file, the instalment and the issuing store; the left
    // joins let a row through without unit, user, sale, duplicata or description. dsObs reads like
    // VENDA: 1523 or, when there is no sale, DUPLICATA: 87.
    const QString analitico =
            QStringLiteral(
                    "SELECT F.idFatura, F.cdReferencia, F.dtVencimento, F.vlFatura, F.vlPago, "
                    "F.idUsuario, B.dsNossoNumero, B.nnDocumento, "
                    "B.idBoleto, BA.dtCredito, BA.dtPago AS dtPagoBoleto, F.dtPago AS "
                    "dtPagoFatura, BA.dtPago AS dtPagoBoletoF, "
                    "F.dtPago AS dtPagoFaturaF, BA.dtTarifa, BA.vlTarifa, BA.vlLiquido, "
                    "BA.cdMovimento, BA.cdMovimentoMotivo, A.dtProcessamento, "
                    "CASE WHEN F.idVenda IS NULL THEN 'DUPLICATA' ELSE 'VENDA' END AS "
                    "nmTipoFatura, "
                    "CASE WHEN F.idVenda IS NULL THEN 'DUPLICATA: ' || CAST(D.cdDuplicata AS "
                    "VARCHAR(15)) "
                    "     ELSE 'VENDA: ' || CAST(V.cdVenda AS VARCHAR(15)) END AS dsObs, "
                    "U.NomeEUsuario AS Usuario, U.nmLogin, B.nnNossoNumero, SR.dsOcorrencia, "
                    "DR.dsMotivo, LE.nmLoja AS nmLojaEmite, "
                    "COALESCE(LV.nmLoja, LD.nmLoja) AS nmLojaVenda, BA.idBoletoArquivoRetorno "
                    "FROM finBoleto B "
                    "INNER JOIN finBoletoArquivoRetorno BA ON BA.idBoleto = B.idBoleto "
                    "INNER JOIN finArquivoRetorno A ON A.idArquivoRetorno = BA.idArquivoRetorno "
                    "INNER JOIN tbgFatura F ON F.idFatura = B.idFatura "
                    "INNER JOIN tbgLoja LE ON LE.idLoja = B.idLojaEmite "
                    "LEFT JOIN tbgUnidade UE ON UE.idUnidade = B.idUnidadeEmite "
                    "LEFT JOIN tbgLoja LB ON LB.idLoja = F.idLojaBaixa "
                    "LEFT JOIN tbgUnidade UB ON UB.idUnidade = F.idUnidadeBaixa "
                    "LEFT JOIN vwUsuario U ON U.idUsuario = F.idUsuario "
                    "LEFT JOIN tbgVenda V ON V.idVenda = F.idVenda "
                    "LEFT JOIN tbgLoja LV ON LV.idLoja = V.idLoja "
                    "LEFT JOIN finDuplicata D ON D.idDuplicata = F.idDuplicata "
                    "LEFT JOIN tbgLoja LD ON LD.idLoja = D.idLoja "
                    "LEFT JOIN vwSantanderOcorrenciaRetorno SR ON SR.cdOcorrencia = BA.cdMovimento "
                    "LEFT JOIN vwSanOcorrenciaRetornoMotivo DR ON DR.cdMovimentoMotivo = "
                    "BA.cdMovimentoMotivo AND DR.cdMovimento = BA.cdMovimento "
                    "WHERE 1 = 1") +
            condicoes;
    // Serves the three statements, which contain the same markers because the summaries nest the
    // detail. Old parameters are cleared, as an earlier run may have had more occurrences or
    // periods. The tests on usuario, venda and Inicio repeat those used when composing, so values
    // are set just for the markers that were written.
    const auto abre = [&](db::Query& q, const QString& sql) {
        q.Close();
        q.Parameters.Clear();
        q.SQL.setText(sql);
        for (int i = 0; i < ocorrencias.size(); ++i)
            q.ParamByName(QStringLiteral("oc%1").arg(i)).Value = ocorrencias[i];
        if (usuario > 0) q.ParamByName(QStringLiteral("usuarioProcessa")).Value = usuario;
        if (!venda.isEmpty()) q.ParamByName(QStringLiteral("cdVenda")).Value = venda;
        for (int i = 0; i < periodos.size(); ++i) {
            if (periodos[i].Inicio.isValid())
                periodos[i].Vincula(q, QStringLiteral("periodo%1").arg(i));
        }
        Local->AbreConexao(q);
    };
    abre(qryBoletosProcessados, analitico);
    // Both arguments go in one arg call, which replaces %1 and %2 in a single pass and does not
    // look for markers inside the nested text. A boleto with two occurrences, with fees of 1.50
    // and 2.00, counts once in QtdBoleto while vlTarifaTotal gets 3.50.
    const auto resumo = [&analitico](const QString& coluna) {
        return QStringLiteral("SELECT X.%1, SUM(COALESCE(X.vlLiquido, 0)) AS vlPagoTotal, "
                              "SUM(COALESCE(X.vlTarifa, 0)) AS vlTarifaTotal, "
                              "COUNT(DISTINCT X.idBoleto) AS QtdBoleto FROM (%2) X GROUP BY X.%1 "
                              "ORDER BY X.%1")
                .arg(coluna, analitico);
    };
    abre(qryResumo, resumo(QStringLiteral("Usuario")));
    abre(qryResumoLojaEmite, resumo(QStringLiteral("nmLojaEmite")));
    // The detail is ordered here and not in its SQL, because the same text is the subquery of the
    // summaries, where an order has no use.
    Analitico = std::make_shared<report::SortedDataSource>(
            std::make_shared<report::QueryDataSource>(qryBoletosProcessados),
            QStringLiteral("usuario, dsOcorrencia, cdMovimento, cdMovimentoMotivo, dtPagoFatura, "
                           "dtProcessamento, nnNossoNumero"));
    frxReport.setDataset(QStringLiteral("Analitico"), Analitico);
    frxReport.setColumns(QStringLiteral("Analitico"), ColunasBoletosAnalitico);
    frxReport.setDataset(QStringLiteral("Resumo"), qryResumo);
    frxReport.setColumns(QStringLiteral("Resumo"), ColunasBoletosResumo);
    frxReport.setDataset(QStringLiteral("ResumoLojaEmite"), qryResumoLojaEmite);
    frxReport.setColumns(QStringLiteral("ResumoLojaEmite"), ColunasBoletosLojaEmite);
    return true;
}
