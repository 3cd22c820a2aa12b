#include "ufrmImpGarantias.h"
#include "core/DM.h"
#include "core/Local.h"
#include "platform/db/Dialect.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One branch of the report: the request with its product, status and store,
// and what names it (a sale, a supplier invoice, or the store's stock).
struct Ramo {
    QString nome;   // names the branch's period parameters
    QString tipo;   // TfrmImpGarantias::Tipo*
    QString codigo; // the identifying code, as text
    QString pessoa; // the customer or the invoice's issuer
    QString juncao;
    QString condicao;
};

QString condicaoExiste(const QString& tabela, const QString& coluna, const QList<int>& ids) {
    if (ids.isEmpty()) return {};
    return u" AND EXISTS (SELECT 1 FROM "_s + tabela +
           u" X WHERE X.idSolicitacao = S.idSolicitacao AND X."_s + coluna + u" IN "_s +
           db::Dialect::inList(ids) + u')';
}

// Each request once: one with a sale is a sale's, whatever invoice it also
// names; the stores are the ticked ones or every store the user may see.
QString sqlGarantias(const TFiltroGarantias& f) {
    const Ramo ramos[] = {
            {u"v"_s, TfrmImpGarantias::TipoVenda, u"CAST(V.cdVenda AS VARCHAR(50))"_s,
             u"P.nmPessoa"_s,
             u"JOIN tbgVenda V ON V.idVenda = S.idVenda LEFT JOIN tbgPessoa P ON P.idPessoa = V.idPessoa"_s,
             QString()},
            {u"n"_s, TfrmImpGarantias::TipoNota, u"NF.cdNota"_s, u"E.nmPessoa"_s,
             u"JOIN fisNotaFiscal NF ON NF.idNota = S.idNota LEFT JOIN tbgPessoa E ON E.idPessoa = NF.idEmitente"_s,
             u" AND S.idVenda IS NULL"_s},
            {u"e"_s, TfrmImpGarantias::TipoEstoque, u"'0'"_s, u"''"_s, QString(),
             u" AND S.idVenda IS NULL AND S.idNota IS NULL"_s},
    };
    QStringList partes;
    for (const Ramo& r : ramos)
        partes << u"SELECT S.idSolicitacao, S.cdSolicitacao, S.dtRegistro, PR.cdProduto, "
                  u"PR.dsProduto, PR.cdReferencia, ST.dsStatus, "
                  "L.nmLoja, "_s +
                          r.codigo + u" AS cdVenda, "_s + r.pessoa + u" AS nmPessoa, '"_s + r.tipo +
                          u"' AS Tipo FROM comSolicitacaoGarantia S "
                          "JOIN tbgProduto PR ON PR.idProduto = S.idProduto "
                          "JOIN comStatusSolicitacaoGarantia ST ON ST.idStatusSolicitacao = "
                          "S.idStatus "
                          "JOIN tbgLoja L ON L.idLoja = S.idLoja "_s +
                          r.juncao + u" WHERE "_s + TPeriodo::Condicao(u"S.dtRegistro"_s, r.nome) +
                          r.condicao + u" AND S.idLoja IN "_s + db::Dialect::inList(f.Lojas) +
                          TFiltroRelatorio::CondicaoIn(u"S.idStatus"_s, f.Status) +
                          condicaoExiste(u"comSolicitacaoParteOculos"_s, u"idParte"_s, f.Partes) +
                          condicaoExiste(u"comSolicitacaoAvaria"_s, u"idAvaria"_s, f.Avarias);
    // By the registration's date and time, not by its text.
    return partes.join(u" UNION ALL "_s) + u" ORDER BY dtRegistro, cdSolicitacao"_s;
}

QString texto(const db::Query& q, const QString& campo) {
    return q.FieldByName(campo).AsString().trimmed();
}

} // namespace

const report::Columns TfrmImpGarantias::Colunas{{u"nmLoja"_s, u"Loja"_s},
                                                {u"cdSolicitacao"_s, u"Cód. Solicitação "_s},
                                                {u"dtRegistro"_s, u"dt. Cadastro"_s},
                                                {u"dsStatus"_s, u"Status"_s},
                                                {u"Produto"_s, u"Produto"_s},
                                                {u"Tipo"_s, u"Tipo"_s},
                                                {u"cdVenda"_s, u"Cód. Identificação Tipo"_s},
                                                {u"nmPessoa"_s, u"Cliente"_s}};

TfrmImpGarantias::TfrmImpGarantias(QWidget* parent) : TfrmRelatorio(TFonteLojas::Visiveis, parent) {
    setObjectName(u"frmImpGarantias"_s);
    setWindowTitle(u"Relatório de  Garantias"_s);
    clbLojas = Filtro->CriaLojas(this, u"LOJAS"_s);
    clbStatus = Filtro->CriaLista(
            this, u"STATUS"_s, u"Status"_s,
            u"SELECT idStatusSolicitacao AS id, dsStatus AS nome FROM comStatusSolicitacaoGarantia ORDER BY dsStatus"_s);
    clbPartes = Filtro->CriaLista(
            this, u"PARTE ÓCULOS"_s, u"Partes"_s,
            u"SELECT idParte AS id, dsParte AS nome FROM comParteOculos ORDER BY dsParte"_s);
    clbAvaria = Filtro->CriaLista(
            this, u"AVARIA"_s, u"Avaria"_s,
            u"SELECT idAvaria AS id, dsAvaria AS nome FROM comAvaria ORDER BY dsAvaria"_s);
    TDefinicaoPeriodo periodo;
    periodo.NomeInicio = u"edtInicio"_s;
    periodo.NomeFim = u"edtFinal"_s;
    periodo.RotuloInicio = u"Solicitações do Dia"_s;
    periodo.RotuloFim = u"Ao Dia"_s;
    periodo.MensagemInicio = u"Verifique a Data Inicial Informada!"_s;
    periodo.MensagemFim = u"Verifique a Data Final Informada!"_s;
    TCampoPeriodo* datas = Filtro->CriaPeriodo(this, periodo);
    datas->setObjectName(u"PERIODO"_s);
    edtInicio = datas->edtInicio;
    edtFinal = datas->edtFim;
    // This report has no preview: its "Visualizar" opens the workbook.
    btnVisualizar = CriaExcel(u"btnVisualizar"_s, u"Visualizar"_s);
    NomeExcel = u"Garantias"_s;
    TituloPlanilha = u"GARANTIAS SOLICITADAS"_s;
    LinhaColunas = 5;

    auto* listas = new QGridLayout;
    listas->addWidget(clbLojas, 0, 0);
    listas->addWidget(clbStatus, 0, 1);
    listas->addWidget(clbPartes, 1, 0);
    listas->addWidget(clbAvaria, 1, 1);
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(datas);
    baixo->addStretch();
    baixo->addWidget(btnVisualizar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(listas, 1);
    l->addLayout(baixo);
    resize(760, 560);
}

bool TfrmImpGarantias::Prepara() {
    const std::optional<TPeriodo> lido = Filtro->LePeriodo();
    if (!lido) return false;
    Selecao.Periodo = *lido;
    Selecao.Lojas = Filtro->LojasDoRelatorio();
    Selecao.Status = clbStatus->Selecao().Ids;
    Selecao.Partes = clbPartes->Selecao().Ids;
    Selecao.Avarias = clbAvaria->Selecao().Ids;

    db::Query q(DM->ADOConnection1);
    q.SQL.setText(sqlGarantias(Selecao));
    for (const QString& ramo : {u"v"_s, u"n"_s, u"e"_s}) Selecao.Periodo.Vincula(q, ramo);
    Local->AbreConexao(q);
    Linhas = std::make_shared<report::TableDataSource>(report::fieldsOf(Colunas));
    for (q.First(); !q.Eof(); q.Next()) {
        const QString produto = texto(q, u"cdProduto"_s) + u" - "_s + texto(q, u"dsProduto"_s) +
                                u"   |   REF.: "_s + texto(q, u"cdReferencia"_s);
        Linhas->appendRow(
                {report::Value(texto(q, u"nmLoja"_s)), report::Value(texto(q, u"cdSolicitacao"_s)),
                 report::Value(q.FieldByName(u"dtRegistro"_s)
                                       .AsDateTime()
                                       .date()
                                       .toString(u"dd/MM/yyyy"_s)),
                 report::Value(texto(q, u"dsStatus"_s)), report::Value(produto.trimmed()),
                 report::Value(texto(q, u"Tipo"_s)), report::Value(texto(q, u"cdVenda"_s)),
                 report::Value(texto(q, u"nmPessoa"_s))});
    }
    if (Linhas->rowCount() == 0) {
        Local->MSG_OK(u"Nenhum lançamento localizado!"_s);
        return false;
    }
    frxReport.setDataset(u"Relatorio"_s, Linhas);
    frxReport.setColumns(u"Relatorio"_s, Colunas);
    FiltrosPlanilha = {u"Periodo de: "_s + Selecao.Periodo.Inicio.toString(u"dd/MM/yyyy"_s) +
                       u" até "_s + Selecao.Periodo.Fim.toString(u"dd/MM/yyyy"_s)};
    return true;
}
