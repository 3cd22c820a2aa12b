#include "ConsultasGarantia.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "database/SqlPessoa.h"

using namespace Qt::StringLiterals;

namespace garantias {

namespace {

enum class Compara { Numero, Igual, Contem, ContemAvaria, ContemParte };

struct OpcaoFiltro {
    QString titulo;
    QString coluna;
    Compara compara;
};

const QList<OpcaoFiltro>& opcoes() {
    static const QList<OpcaoFiltro> o{
            {u"Cód. Loja"_s, u"L.cdLoja"_s, Compara::Numero},
            {u"Tipo Solicitação"_s, u"T.nmTipoSolicitacao"_s, Compara::Contem},
            {u"Nº Solicitação"_s, u"S.cdSolicitacao"_s, Compara::Numero},
            {u"Cód. Produto"_s, u"PR.cdProduto"_s, Compara::Igual},
            {u"Status"_s, u"ST.dsStatus"_s, Compara::Contem},
            {u"Cód. Venda"_s, u"V.cdVenda"_s, Compara::Numero},
            {u"Nome Loja"_s, u"L.nmLoja"_s, Compara::Contem},
            {u"CPF/CNPJ"_s, sqlpessoa::Pessoa(u"P"_s, u"cdCPFCNPJ"_s), Compara::Igual},
            {u"Cliente"_s, u"P.nmPessoa"_s, Compara::Contem},
            {u"Marca da peça"_s, u"M.nmMarca"_s, Compara::Contem},
            {u"Avaria"_s, u"A.dsAvaria"_s, Compara::ContemAvaria},
            {u"Parte do Óculos"_s, u"PO.dsParte"_s, Compara::ContemParte},
            {u"Referência da peça"_s, u"PR.cdReferencia"_s, Compara::Contem},
    };
    return o;
}

// "AND <criterion>" of one filter, its text bound as `parametro`.
QString condicao(db::Query& qry, const CriterioLista& c, const QString& parametro) {
    if (c.opcao < 0 || c.opcao >= opcoes().size()) return {};
    const OpcaoFiltro& o = opcoes()[c.opcao];
    const db::Dialect& d = qry.connection()->dialect();
    const QString p = u':' + parametro;
    const QString texto = db::Dialect::searchText(c.texto);
    switch (o.compara) {
    case Compara::Numero: {
        // A text that is no number finds nothing.
        bool ok = false;
        const qint64 n = texto.trimmed().toLongLong(&ok);
        if (!ok) return u" AND 1 = 0"_s;
        qry.ParamByName(parametro).Value = n;
        return u" AND "_s + o.coluna + u" = "_s + p;
    }
    case Compara::Igual:
        qry.ParamByName(parametro).Value = texto.trimmed();
        return u" AND "_s + o.coluna + u" = "_s + p;
    case Compara::Contem:
        qry.ParamByName(parametro).Value = texto;
        return u" AND "_s + d.contains(o.coluna, p);
    case Compara::ContemAvaria:
        qry.ParamByName(parametro).Value = texto;
        return u" AND EXISTS (SELECT 1 FROM comSolicitacaoAvaria SA JOIN comAvaria A ON A.idAvaria "
               u"= SA.idAvaria "
               "WHERE SA.idSolicitacao = S.idSolicitacao AND "_s +
               d.contains(o.coluna, p) + u')';
    case Compara::ContemParte:
        qry.ParamByName(parametro).Value = texto;
        return u" AND EXISTS (SELECT 1 FROM comSolicitacaoParteOculos SP JOIN comParteOculos PO ON "
               u"PO.idParte = SP.idParte "
               "WHERE SP.idSolicitacao = S.idSolicitacao AND "_s +
               d.contains(o.coluna, p) + u')';
    }
    return {};
}

// "<code> - <description>   |   REF.: <reference>" of the product aliased PR.
const QString DescricaoProduto =
        u"PR.cdProduto || ' - ' || PR.dsProduto || '   |   REF.: ' || COALESCE(PR.cdReferencia, '')"_s;

void comecaConsulta(db::Query& qry, const QString& sql) {
    qry.Close();
    qry.SQL.Clear();
    qry.Parameters.Clear();
    qry.SQL.setText(sql);
}

// A code that is no number matches no sale.
qint64 numeroOuNada(const QString& texto) {
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

} // namespace

QStringList TitulosFiltro() {
    QStringList t;
    for (const OpcaoFiltro& o : opcoes()) t << o.titulo;
    return t;
}

void MontaLista(db::Query& qry, int idUsuario, std::optional<int> idSolicitacao,
                const QList<CriterioLista>& criterios) {
    const db::Dialect& d = qry.connection()->dialect();
    QString sql =
            u"SELECT S.idSolicitacao, "_s + d.castText(u"S.cdSolicitacao"_s) +
            u" AS cdSolicitacao, ST.dsStatus, S.idTipoSolicitacao, T.nmTipoSolicitacao, "
            "CASE WHEN S.idVenda IS NOT NULL THEN "_s +
            d.castText(u"V.cdVenda"_s) +
            u" ELSE NF.cdNota END AS Codigo, "
            "S.dtRegistro, S.dsObservacao, S.dsObservacaoGarantia, V.nmFavorecido, P.nmPessoa, "_s +
            sqlpessoa::Pessoa(u"P"_s, u"cdCPFCNPJ"_s) +
            u" AS cdCPFCNPJ, "
            "U.idUsuario, U.NomeEUsuario, L.idLoja, L.nmLoja, V.idVenda, V.cdVenda, V.vlCredito, "
            "NF.idNota, NF.chNota, "
            "PR.idProduto, PR.cdProduto, PR.cdReferencia, PR.dsProduto, S.idStatus AS idStatusSolicitacao, ST.dsCor, ST.flFinaliza, "_s +
            DescricaoProduto +
            u" AS Produto "
            "FROM comSolicitacaoGarantia S "
            "JOIN comTipoSolicitacaoGarantia T ON T.idTipoSolicitacao = S.idTipoSolicitacao "
            "JOIN vwUsuario U ON U.idUsuario = S.idUsuario "
            "JOIN comStatusSolicitacaoGarantia ST ON ST.idStatusSolicitacao = S.idStatus "
            "JOIN vwLoja L ON L.idLoja = S.idLoja "
            "JOIN tbgProduto PR ON PR.idProduto = S.idProduto "
            "JOIN segUsuarioLoja UL ON UL.idLoja = L.idLoja "
            "LEFT JOIN tbgMarca M ON M.idMarca = PR.idMarca "
            "LEFT JOIN tbgVenda V ON V.idVenda = S.idVenda "_s +
            sqlpessoa::JuntaPessoa(u"P"_s, u"V.idPessoa"_s) +
            u"LEFT JOIN fisNotaFiscal NF ON NF.idNota = S.idNota "
            "LEFT JOIN tbgPessoaJuridica PJ ON PJ.idPessoa = NF.idEmitente "
            "WHERE UL.idPessoa = :idUsuario"_s;
    comecaConsulta(qry, QString());
    qry.ParamByName(u"idUsuario"_s).Value = idUsuario;
    if (idSolicitacao) {
        sql += u" AND S.idSolicitacao = :idSolicitacao"_s;
        qry.ParamByName(u"idSolicitacao"_s).Value = *idSolicitacao;
    } else {
        for (int i = 0; i < criterios.size(); ++i)
            sql += condicao(qry, criterios[i], u"Filtro%1"_s.arg(i + 1));
    }
    qry.SQL.setText(sql + u" ORDER BY ST.nnOrdem, S.dtRegistro, S.idSolicitacao"_s);
}

void ConsultaVenda(db::Query& qry, int idUsuario, const QString& cdVenda, int idProduto) {
    const QString colunas = u"SELECT V.idVenda, 0 AS idNota, "_s +
                            qry.connection()->dialect().castText(u"V.cdVenda"_s) +
                            u" AS COD, C.nmPessoa, PR.idProduto, "_s + DescricaoProduto +
                            u" AS dsProduto, V.idLoja, L.nmLoja FROM tbgVenda V "
                            "LEFT JOIN tbgPessoa C ON C.idPessoa = V.idPessoa "
                            "JOIN tbgLoja L ON L.idLoja = V.idLoja "_s;
    // Only sales of the stores the user works for.
    const QString daLoja =
            u"JOIN segUsuarioLoja UL ON UL.idLoja = V.idLoja AND UL.idPessoa = :usuario%1 WHERE V.cdVenda = :venda%1"_s;
    QString sql =
            colunas +
            u"JOIN tbgVendaProduto VP ON VP.idVenda = V.idVenda JOIN vwProduto PR ON PR.idProdutoLoja = VP.idProdutoLoja "_s +
            daLoja.arg(1);
    if (idProduto > 0)
        sql += u" UNION "_s + colunas +
               u"JOIN vwProduto PR ON PR.idLoja = V.idLoja AND PR.idProduto = :produto "_s +
               daLoja.arg(2);
    comecaConsulta(qry, sql + u" ORDER BY dsProduto"_s);
    const qint64 codigo = numeroOuNada(cdVenda);
    qry.ParamByName(u"usuario1"_s).Value = idUsuario;
    qry.ParamByName(u"venda1"_s).Value = codigo;
    if (idProduto > 0) {
        qry.ParamByName(u"usuario2"_s).Value = idUsuario;
        qry.ParamByName(u"venda2"_s).Value = codigo;
        qry.ParamByName(u"produto"_s).Value = idProduto;
    }
}

void ConsultaProduto(db::Query& qry, int idUsuario, const QString& cdProduto, int idLoja,
                     int idNota) {
    // The latest supplier invoice whose stock entry into this store carried the product.
    const QString ultimaNota = u"(SELECT MAX(M.idNota) FROM estMovimento M "
                               "JOIN estMovimentoProduto MP ON MP.idMovimento = M.idMovimento "
                               "JOIN fisNotaFiscal N ON N.idNota = M.idNota "
                               "WHERE M.idLoja = PR.idLoja AND MP.idProduto = PR.idProduto)"_s;
    const QString sql =
            u"SELECT X.idVenda, COALESCE(NF.idNota, 0) AS idNota, X.COD, "
            "CASE WHEN NF.idNota IS NULL THEN 'SEM NOTA' ELSE 'NFe: ' || COALESCE(NF.cdNota, '') "
            "|| ' - ' || COALESCE(J.nmRazaoSocial, '') END "
            "AS nmPessoa, X.idProduto, X.dsProduto, X.idLoja, X.nmLoja FROM ("
            "SELECT 0 AS idVenda, PR.cdProduto AS COD, PR.idProduto, "_s +
            DescricaoProduto + u" AS dsProduto, PR.idLoja, PR.nmLoja, "_s +
            (idNota > 0 ? u":nota"_s : ultimaNota) +
            u" AS idNotaProduto FROM vwProduto PR "
            "JOIN segUsuarioLoja UL ON UL.idLoja = PR.idLoja AND UL.idPessoa = :usuario "
            "WHERE PR.cdProduto = :codigo AND PR.idLoja = :loja) X "
            "LEFT JOIN fisNotaFiscal NF ON NF.idNota = X.idNotaProduto "
            "LEFT JOIN tbgPessoaJuridica J ON J.idPessoa = NF.idEmitente ORDER BY X.dsProduto"_s;
    comecaConsulta(qry, sql);
    qry.ParamByName(u"usuario"_s).Value = idUsuario;
    qry.ParamByName(u"codigo"_s).Value = cdProduto.trimmed();
    qry.ParamByName(u"loja"_s).Value = idLoja;
    if (idNota > 0) qry.ParamByName(u"nota"_s).Value = idNota;
}

void MontaNotas(db::Query& qry, int idSolicitacao, int idUsuario) {
    // A confidential note never leaves the database for anyone but its author.
    comecaConsulta(qry, u"SELECT H.idHistorico, H.dsHistorico, H.dtRegistro, U.nmLogin, "
                        u"H.flConfidencial, H.idUsuario "
                        "FROM comHistoricoSolicitacaoGarantia H "
                        "JOIN comSolicitacaoGarantia S ON S.idSolicitacao = H.idSolicitacao "
                        "JOIN vwUsuario U ON U.idUsuario = H.idUsuario "
                        "WHERE H.idSolicitacao = :solicitacao AND (H.flConfidencial = 0 OR "
                        "H.idUsuario = :usuario) "
                        "ORDER BY H.dtRegistro, H.idHistorico"_s);
    qry.ParamByName(u"solicitacao"_s).Value = idSolicitacao;
    qry.ParamByName(u"usuario"_s).Value = idUsuario;
}

} // namespace garantias
