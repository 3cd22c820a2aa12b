// The receivables statements that a chain's history made slow, rewritten to
// read only what was asked (one booklet, one shop's month): each gives the
// rows the statement it replaced gave, kept here word for word, on a book with
// agreements, a cancelled sale, paid and open instalments; its plan reads no
// history table whole and copies no view whole; a screen sends it once.
#include "CarteiraTest.h"
#include "banking/boleto/GeraBoleto.h"
#include "banking/impressao/ufrmImprimeBoleto.h"
#include "receivables/duplicatas/ufrmCadDuplicata.h"
#include "tests/banking/BoletoTest.h"
#include "MesmasLinhas.h"
#include "PlanoConsulta.h"
#include "receivables/cashdesk/CodigoCarne.h"
#include "receivables/cashdesk/ufrmBaixaFaturas.h"
#include "receivables/cashdesk/ufrmBaixaRetroativa.h"
#include "receivables/cashdesk/ufrmLocalizaFaturas.h"
#include "receivables/cashdesk/ufrmAlterarFaturas.h"
#include "receivables/ledger/Carne.h"
#include "receivables/reports/ContasReceber.h"
#include "receivables/reports/ufrmImpContasReceber.h"
#include "receivables/reports/ufrmImpFichaCliente.h"
#include "receivables/reports/ufrmImpInadimplencia.h"
#include "database/SqlPessoa.h"

#include <QTreeWidget>
#include <gmock/gmock.h>

using namespace Qt::StringLiterals;
using ::testing::IsEmpty;

namespace {

// The tables whose rows grow with the chain's history.
const QStringList Historico{u"F"_s,         u"tbgFatura"_s,       u"V"_s,  u"D"_s,
                            u"tbgVenda"_s,  u"finDuplicata"_s,    u"P"_s,  u"tbgPessoa"_s,
                            u"finBoleto"_s, u"tbgVendaProduto"_s, u"VP"_s, u"labOS"_s,
                            u"OS"_s,        u"tbgLogradouro"_s,   u"E"_s};

// The booklet statement as the cash desk ran it before (twice per booklet):
// the code compared as text and the counts from views of every instalment.
QString carneAntigo(int tipo) {
    // Only kind 1 reads the sales; whatever else is passed takes the duplicata branch, so a caller
    // has to stop a text without a kind (-1) before it gets here.
    const bool venda = tipo == 1;
    const QString dono = venda ? u"tbgVenda"_s : u"finDuplicata"_s;
    const QString chave = venda ? u"idVenda"_s : u"idDuplicata"_s;
    // The five texts go in with one arg call, which replaces all the markers in a single pass: %1
    // the date column, %2 the owner's table, %3 its key, %4 the view of counts, %5 the flag that
    // tells sales from duplicatas. The inner join on the counts means that an owner without
    // instalments gives no row, and idFatura settles the order of instalments due on the same day.
    return u"SELECT C.id, P.Tipo, %1 AS data, P.nmPessoa, P.cdCPFCNPJ, L.nmLoja, "
           "C.idFatura, C.cdReferencia, C.vlFatura, "
           "C.dtVencimento, C.vlPago, C.dtPago, C.idFormaPagamento, FP.dsFormaPagamento, "
           "C.qtDiasJuros, C.vlJurosLoja AS vlJuros, "
           "FPV.qtdPagas, FPV.qtdAbertas, FPV.qtdVencidas, D.idVendedor, C.vlDescontoCarne "
           "AS vlDesconto, C.vlMulta, "
           "C.flFaturaVencida, C.prcDesconto "
           "FROM vwFaturaCarne C "
           "INNER JOIN %2 D ON D.%3 = C.id "
           "INNER JOIN %4 FPV ON FPV.%3 = C.id "
           "LEFT JOIN finFormaPagamento FP ON FP.idFormaPagamento = C.idFormaPagamento "
           "LEFT JOIN vwPessoa P ON P.idPessoa = D.idPessoa "
           "LEFT JOIN tbgLoja L ON L.idLoja = D.idLoja "
           "WHERE C.flVenda = %5 AND C.cdCarne = :cdCarne "
           "ORDER BY C.dtVencimento, C.idFatura"_s.arg(
                   venda ? u"D.dtVenda"_s : u"D.dtRegistro"_s, dono, chave,
                   venda ? u"vwFaturaPagaVencida_Venda"_s : u"vwFaturaPagaVencida_Duplicata"_s,
                   venda ? u"1"_s : u"0"_s);
}

// The customer columns of the receivables reports as they read vwEndereco E.
const QString ColunasClienteAntigas =
        u"P.idPessoa, P.cdPessoa, P.nmPessoa, P.dtNascimento, formatarCPF(P.cdCPFCNPJ) AS "
        "cdCPFCNPJ, P.dsApelido, "
        "E.nmLogradouro, E.nmEstado, E.sgEstado, formatarCEP(E.cdCEP) AS cdCEP, "
        "COALESCE(E.idCidade, 0) AS idCidade, "
        "COALESCE(E.nmCidade, 'N/D') AS nmCidade, COALESCE(E.idBairro, 0) AS idBairro, "
        "COALESCE(E.nmBairro, 'N/D') AS nmBairro, "
        "P.nnEndereco, P.dsComplemento, L.idLoja, L.nmLoja, L.cdLoja, R.nmRegiao, "
        "CASE WHEN P.flNegativada = 1 THEN 'SIM' ELSE 'NÃO' END AS SPC, "
        "formatarCelular(P.cdTelefoneC1) AS cdTelefoneC1, "
        "formatarCelular(P.cdTelefoneC2) AS cdTelefoneC2, "
        "formatarTelefoneFixo(P.cdTelefoneFixo) AS cdTelefoneFixo"_s;

// The open receivables as they were read: the products of every sale grouped
// by a view before the period was kept.
QString contasReceberAntigo(const QString& condicoes) {
    // Builds one half of the UNION ALL. Both halves must list the same columns in the same order,
    // because a union matches them by position. The alias V stands for the sale in one half and
    // the duplicata in the other, so that one condition such as V.idLoja can be added to both.
    const auto ramo = [](bool venda) {
        const QString dono =
                venda ? u"V.dtVenda AS dtVenda, S.nmStatusAdimplencia, V.idVenda AS ID, "
                        "V.cdVenda AS CD, 1 AS cdTipo, "
                        "'VENDA' AS Tipo, "_s
                      : u"COALESCE(V.dtEmissao, V.dtRegistro) AS dtVenda, "
                        "S.nmStatusAdimplencia, V.idDuplicata AS ID, "
                        "V.cdDuplicata AS CD, 0 AS cdTipo, 'DUPLICATA' AS Tipo, "_s;
        // A duplicata has no products, so its half fills dsProdutosVenda with a constant to keep
        // the column count equal. The period is half open: the due date must be before
        // :dtFimMaisUm, the day after the last one asked for.
        return u"SELECT "_s + ColunasClienteAntigas + u", "_s + dono +
               u"F.cdReferencia, F.dtVencimento, F.vlFatura, COALESCE(PL.vlJuros, 0) AS "
               "vlJurosLoja, "
               "COALESCE(PL.qtDiasJuros, 0) AS qtDiasJuros, "_s +
               (venda ? u"PV.dsProdutosVenda"_s : u"'DUPLICATA'"_s) +
               u" AS dsProdutosVenda FROM "_s +
               (venda ? u"tbgVenda V LEFT JOIN vwProdutosVenda PV ON PV.idVenda = V.idVenda "_s
                      : u"finDuplicata V "_s) +
               u"JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
               "LEFT JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
               "JOIN tbgLoja L ON L.idLoja = V.idLoja "
               "JOIN vwLojaVisibilidade LV ON LV.idLoja = V.idLoja AND LV.idPessoa = :usuario "
               "LEFT JOIN tbgRegiao R ON R.idRegiao = L.idRegiao "_s +
               (venda ? u"JOIN tbgFatura F ON F.idVenda = V.idVenda "_s
                      : u"JOIN tbgFatura F ON F.idDuplicata = V.idDuplicata "_s) +
               u"JOIN finFormaPagamento FP ON FP.idFormaPagamento = F.idFormaPagamento "
               "JOIN tbgStatusAdimplencia S ON S.idStatusAdimplencia = V.idStatusAdimplencia "
               "LEFT JOIN vwParametroLoja PL ON PL.idLoja = V.idLoja "
               "WHERE FP.flEmiteCarne = 1 AND F.dtPago IS NULL AND F.vlPago IS NULL AND "
               "F.flExcluida = 0 "
               "AND F.dtVencimento >= :dtInicio AND F.dtVencimento < :dtFimMaisUm"_s;
    };
    // The conditions are glued to the WHERE of each half, so each must bring its own leading AND.
    // The order applies to the union and can name only output columns; cdTipo comes last to
    // separate a sale and a duplicata that share the same ID, city, district and due date.
    return ramo(false) + condicoes + u" UNION ALL "_s + ramo(true) + condicoes +
           u" ORDER BY nmCidade, nmBairro, ID, dtVencimento, cdTipo"_s;
}

// The customer record's instalments as they were read: every instalment
// joined to its owner before the person was kept.
const QString FichaAntiga =
        u"SELECT CASE WHEN F.idVenda IS NOT NULL THEN 'Venda' ELSE 'Duplicata' END AS "
        "Tipo, "
        "COALESCE(V.idVenda, D.idDuplicata) AS id, COALESCE(V.cdVenda, D.cdDuplicata) "
        "AS cd, "
        "CASE WHEN F.idVenda IS NULL THEN D.dtRegistro END AS dtRegistroDuplicata, "_s +
        ColunasClienteAntigas +
        u", F.idFatura, F.vlFatura, F.cdReferencia, F.dtVencimento, F.vlPago, F.dtPago, "
        "COALESCE(L.vlJuros, 0) AS vlJurosLoja, COALESCE(L.qtDiasJuros, 0) AS "
        "qtDiasJuros, FP.dsFormaPagamento "
        "FROM tbgFatura F "
        "LEFT JOIN tbgVenda V ON V.idVenda = F.idVenda "
        "LEFT JOIN finDuplicata D ON D.idDuplicata = F.idDuplicata "
        "JOIN vwPessoa P ON P.idPessoa = COALESCE(V.idPessoa, D.idPessoa) "
        "JOIN vwLoja L ON L.idLoja = COALESCE(V.idLoja, D.idLoja) "
        "LEFT JOIN tbgRegiao R ON R.idRegiao = L.idRegiao "
        "LEFT JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
        "LEFT JOIN finFormaPagamento FP ON FP.idFormaPagamento = F.idFormaPagamento "
        "WHERE F.flExcluida = 0 AND P.idPessoa = :pessoa "
        "ORDER BY F.dtVencimento, F.idFatura"_s;

// The delinquency summary as it was read: the instalments through vwFatura,
// the customer through vwPessoa, overdue against the clock function.
QString condicoesInadimplenciaAntigas(const TFiltroInadimplencia& f) {
    // Each condition is added only when its filter is set (an id of 0 means all), and brings a
    // named parameter that TFiltroInadimplencia::Vincula has to bind. The aliases V, LV and P are
    // those of OrigemInadimplenciaAntiga, so this text fits only statements built on it. The
    // condition on P.flNegativada also drops sales without a customer, which the outer join would
    // otherwise keep.
    QString s = u" AND V.dtVenda >= :dtIni AND V.dtVenda < :dtFimMaisUm"_s;
    if (f.idRegiao > 0) s += u" AND LV.idRegiao = :idRegiao"_s;
    if (f.idLoja > 0) s += u" AND V.idLoja = :idLoja"_s;
    s += TFiltroRelatorio::CondicaoIn(u"V.idVendedor"_s, f.Vendedores);
    if (f.flNegativados) s += u" AND P.flNegativada = 1"_s;
    return s;
}
// Shared start of the three old delinquency statements. The join on LV keeps the shops visible to
// :usuario, and the customer is outer joined so that a sale without one still counts. The text
// ends in a space because a JOIN or WHERE is appended directly to it.
const QString OrigemInadimplenciaAntiga =
        u"FROM tbgVenda V "
        "JOIN tbgStatusAdimplencia S ON S.idStatusAdimplencia = V.idStatusAdimplencia "
        "JOIN vwLojaVisibilidade LV ON LV.idLoja = V.idLoja AND LV.idPessoa = :usuario "
        "LEFT JOIN vwPessoa P ON P.idPessoa = V.idPessoa "_s;
QString statusAntigo(const TFiltroInadimplencia& f) {
    // Joining the instalments repeats a sale once for each, so the sales are counted with DISTINCT
    // while the sums take every row: a sale with three instalments adds 1 to qtTotal and three
    // amounts to vlTotal. F.flExcluida is tested in the ON, not in the WHERE, so that a sale whose
    // instalments are all deleted keeps its place in the count. WHERE 1 = 1 is there for the
    // conditions, which start with AND, to follow.
    return u"SELECT S.idStatusAdimplencia, S.nmStatusAdimplencia, "
           "S.nnOrdem, COUNT(DISTINCT V.idVenda) AS qtTotal, "
           "SUM(F.vlFatura) AS vlTotal, SUM(F.vlPago) AS vlPago, "
           "SUM(CASE WHEN F.dtPago IS NULL AND F.dtVencimento < ivelo_now() THEN F.vlFatura END) "
           "AS vlVencido "_s +
           OrigemInadimplenciaAntiga +
           u"LEFT JOIN vwFatura F ON F.idVenda = V.idVenda AND "
           "F.flExcluida = 0 WHERE 1 = 1"_s +
           condicoesInadimplenciaAntigas(f) +
           u" GROUP BY S.idStatusAdimplencia, S.nmStatusAdimplencia, "
           "S.nnOrdem ORDER BY S.nnOrdem, S.idStatusAdimplencia"_s;
}
QString analiticoAntigo(const TFiltroInadimplencia& f, const QList<int>& status) {
    // Unlike the summary, this joins the instalments with an inner join, so a sale appears only
    // with its unpaid instalments already past the clock, one row each. The order ends in idVenda,
    // dtVencimento and idFatura, which leaves no ties; without that, two correct results could
    // list equal keys differently and the row by row comparison would fail.
    return u"SELECT V.idVenda, V.dtVenda, V.cdVenda, V.flPessoaFisica, "
           "U.NomeEUsuario AS Vendedor, P.nmPessoa, P.nmRazaoSocial, "
           "P.flMasculino, P.dtNascimento, P.cdCPFCNPJ, P.cdRG, P.dsEmail, "
           "formatarCelular(P.cdTelefoneC1) AS cdTelefoneC1, "
           "formatarCelular(P.cdTelefoneC2) AS cdTelefoneC2, "
           "formatarTelefoneFixo(P.cdTelefoneFixo) AS cdTelefoneFixo, "
           "E.nmLogradouro, P.nnEndereco, P.dsComplemento, E.nmBairro, E.nmCidade, "
           "E.sgEstado, E.nmEstado, "
           "EL.nmEstado AS nmEstadoL, L.nmCidade AS nmCidadeL, L.nmLoja, "
           "formatarCNPJ(L.cdCNPJ) AS cdCNPJ, "
           "S.idStatusAdimplencia, S.nmStatusAdimplencia, S.dsStatusAdimplencia, "
           "S.qtVencidasInicio, S.qtVencidasFim, "
           "S.qtPagasInicio, S.qtPagasFim, S.nnOrdem, S.cdCor, "
           "S.flRecuperacaoAcordoPremia, "
           "F.idFatura, F.idDuplicata, F.idFormaPagamento, F.cdReferencia, "
           "F.dtVencimento, F.vlFatura, F.vlFaturaTaxa, "
           "F.prcDesconto, F.dtPago, F.vlPago, F.vlJuros, F.vlDesconto, "
           "F.idAcordo, F.dtRegistro, 'VENDA' AS tipo "_s +
           OrigemInadimplenciaAntiga +
           u"JOIN vwFatura F ON F.idVenda = V.idVenda AND F.flExcluida = 0 "
           "JOIN vwLoja L ON L.idLoja = V.idLoja "
           "LEFT JOIN tbgEstado EL ON EL.idEstado = L.idEstado "
           "LEFT JOIN vwUsuario U ON U.idUsuario = V.idVendedor "
           "LEFT JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
           "WHERE F.dtPago IS NULL AND F.dtVencimento < ivelo_now()"_s +
           condicoesInadimplenciaAntigas(f) +
           TFiltroRelatorio::CondicaoIn(u"V.idStatusAdimplencia"_s, status) +
           u" ORDER BY EL.nmEstado, L.nmCidade, L.nmLogradouro, L.nmLoja, V.idLoja, "
           "S.nnOrdem, S.idStatusAdimplencia, "
           "V.dtVenda, P.nmPessoa, V.idVenda, F.dtVencimento, F.idFatura"_s;
}
QString sinteticoAntigo(const TFiltroInadimplencia& f) {
    // No instalments are joined here, so the plain COUNT does not need the DISTINCT that
    // statusAntigo uses, and nothing depends on the clock.
    return u"SELECT S.idStatusAdimplencia, S.nmStatusAdimplencia, S.cdCor, "
           "COUNT(V.idVenda) AS qtVendas "_s +
           OrigemInadimplenciaAntiga + u"WHERE 1 = 1"_s + condicoesInadimplenciaAntigas(f) +
           u" GROUP BY S.idStatusAdimplencia, S.nmStatusAdimplencia, S.cdCor, S.nnOrdem "
           "ORDER BY S.nnOrdem, S.idStatusAdimplencia"_s;
}

// The shops as vwLoja gave them before it read the address from its tables.
const QString LojasAntigas =
        u"SELECT L.idLoja, L.cdLoja, L.nmLoja, L.idTipoLoja, L.idResponsavel, L.idRegiao, "
        "L.flDesativada, L.idPessoaJuridica, P.nmPessoa AS nmFantasia, J.nmRazaoSocial, "
        "J.cdCNPJ, J.cdIE, J.cdIM, J.idCRT, P.dsEmail, P.cdTelefoneFixo, P.cdTelefoneC1, "
        "P.cdTelefoneC2, P.idLogradouro, P.nnEndereco, P.dsComplemento, E.nmLogradouro, "
        "E.cdCEP, E.idBairro, E.nmBairro, E.idCidade, E.nmCidade, E.idEstado, E.sgEstado, "
        "ES.aliqICMS, L.SignAC, L.chAcessoValidador, L.chRequisicao, L.cdSerie, "
        "L.cdUltimaNFe, L.cdProximaNFe, L.QtdDiasRetroativoVenda, L.flENotas, "
        "L.dsIdEmpresaENotas, L.idFilialFinanceira, PL.idParametroEmpresa AS "
        "idParametrosEmpresa, PE.idPessoaJuridica AS idMatriz, M.cdCNPJ AS cdCNPJMatriz, "
        "PE.vlJuros, PE.qtDiasJuros, PE.nmGrupo, PE.dsSenha, PE.TokenIBPT "
        "FROM tbgLoja L "
        "LEFT JOIN tbgPessoa P ON P.idPessoa = L.idPessoaJuridica "
        "LEFT JOIN tbgPessoaJuridica J ON J.idPessoa = L.idPessoaJuridica "
        "LEFT JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
        "LEFT JOIN tbgEstado ES ON ES.idEstado = E.idEstado "
        "LEFT JOIN tbgParametrosEmpresaLoja PL ON PL.idLoja = L.idLoja "
        "LEFT JOIN tbgParametrosEmpresa PE ON PE.idParametrosEmpresa = PL.idParametroEmpresa "
        "LEFT JOIN tbgPessoaJuridica M ON M.idPessoa = PE.idPessoaJuridica "
        "ORDER BY L.idLoja"_s;

// Views a plan copies whole (SQLite); a subquery of the statement's own may
// be a co-routine, a view never.
QStringList visoesCopiadas(const plano::Plano& p) {
    // Views are told from the statement's own subqueries by their name alone: it must start with
    // vw, in either case. A view named otherwise would go unnoticed by the tests that expect this
    // list to be empty.
    QStringList out;
    for (const QString& c : p.copiadas)
        if (c.startsWith(u"vw"_s, Qt::CaseInsensitive)) out << c;
    return out;
}

// The reversal's look-up as it was: the counts of every owner's instalments
// grouped before the owners typed were kept.
QString localizaAntigo(const db::Dialect& d, int opcao) {
    // The code column differs between the two halves (V.cdVenda, D.cdDuplicata), so it is passed
    // in; the name and the document come from P, an alias both halves have, and ignore the
    // argument. All the options bind the same :texto.
    const auto filtro = [&](const QString& codigo) {
        switch (opcao) {
        case TfrmLocalizaFaturas::VendaDuplicata:
            return d.likeTypedPattern(d.castText(codigo), u":texto"_s);
        case TfrmLocalizaFaturas::Cliente: return d.contains(u"P.nmPessoa"_s, u":texto"_s);
        default: return d.contains(u"P.cdCPFCNPJ"_s, u":texto"_s);
        }
    };
    // Only owners with something already paid are listed (qtdPagas > 0), since there is nothing to
    // reverse in the others; the total is open plus paid, so 2 open and 1 paid show as 3. The
    // statement has no ORDER BY, which is why its test sorts the rows before comparing. The column
    // names come from the first SELECT.
    return u"SELECT V.idVenda AS Id, V.cdVenda AS cd, V.dtVenda AS Data, "
           "C.qtdAbertas + C.qtdPagas AS qtTotal, "
           "C.qtdPagas, L.nmLoja, P.nmPessoa, P.cdCPFCNPJ, 'VENDA' AS Tipo FROM "
           "tbgVenda V "
           "INNER JOIN vwFaturaPagaVencida_Venda C ON C.idVenda = V.idVenda "
           "INNER JOIN tbgLoja L ON L.idLoja = V.idLoja INNER JOIN vwPessoa P ON "
           "P.idPessoa = V.idPessoa "
           "WHERE C.qtdPagas > 0 AND "_s +
           filtro(u"V.cdVenda"_s) +
           u" UNION ALL "
           "SELECT D.idDuplicata, D.cdDuplicata, D.dtRegistro, C.qtdAbertas + C.qtdPagas, "
           "C.qtdPagas, L.nmLoja, "
           "P.nmPessoa, P.cdCPFCNPJ, 'DUPLICATA' FROM finDuplicata D "
           "INNER JOIN vwFaturaPagaVencida_Duplicata C ON C.idDuplicata = D.idDuplicata "
           "INNER JOIN tbgLoja L ON L.idLoja = D.idLoja INNER JOIN vwPessoa P ON "
           "P.idPessoa = D.idPessoa "
           "WHERE C.qtdPagas > 0 AND "_s +
           filtro(u"D.cdDuplicata"_s);
}

// The old statement gave owner and instalment in one row, the new ones give them apart. These two
// lists fix which fields are compared and in which order, and both carneVelho and carneNovo read
// them, so a field added to one list enters both sides of the comparison.
const QStringList ColunasDono{u"id"_s,         u"Tipo"_s,       u"data"_s,       u"nmPessoa"_s,
                              u"cdCPFCNPJ"_s,  u"nmLoja"_s,     u"idVendedor"_s, u"qtdPagas"_s,
                              u"qtdAbertas"_s, u"qtdVencidas"_s};
const QStringList ColunasParcela{u"idFatura"_s,         u"cdReferencia"_s,     u"vlFatura"_s,
                                 u"dtVencimento"_s,     u"vlPago"_s,           u"dtPago"_s,
                                 u"idFormaPagamento"_s, u"dsFormaPagamento"_s, u"qtDiasJuros"_s,
                                 u"vlJuros"_s,          u"vlDesconto"_s,       u"vlMulta"_s,
                                 u"flFaturaVencida"_s,  u"prcDesconto"_s};

// Runs the old and the new booklet reading over the same book and gives both as lines of text.
// carneVelho sends one statement; carneNovo finds the owner first and then its instalments, and
// joins the two into the old shape, so that a test only has to compare two string lists.
class ConsultasLimitadas : public CarteiraTest {
protected:
    // Table and column names cannot be bound as parameters, so they go into the text, while the id
    // is bound. The key is chosen by the table: tbgVenda uses idVenda, and any other name is taken
    // for finDuplicata.
    QString codigo(const QString& tabela, const QString& coluna, int id) {
        return scalar(u"SELECT %1 FROM %2 WHERE %3 = :id"_s.arg(
                              coluna, tabela,
                              tabela == u"tbgVenda"_s ? u"idVenda"_s : u"idDuplicata"_s),
                      {{u"id"_s, id}})
                .toString();
    }

    // The booklet codes of the book, and texts that name no booklet.
    QStringList codigosCarne() {
        QStringList out;
        for (int v : vendas()) out << codigo(u"tbgVenda"_s, u"cdVenda"_s, v) + u"-1"_s;
        for (int d : duplicatas()) out << codigo(u"finDuplicata"_s, u"cdDuplicata"_s, d) + u"-2"_s;
        const QString cd = codigo(u"tbgVenda"_s, u"cdVenda"_s, s1);
        // These must find nothing, as when the code was compared as text: no kind, a kind that is
        // not the sale's, a leading zero or space, a code outside the book, a non-number and no
        // number at all. The zero and the space matter most now that the code is looked up as a
        // number, because "0123" and " 123" convert to the same 123 and would open a booklet the
        // text comparison refused.
        out << cd << cd + u"-7"_s << u"0"_s + cd + u"-1"_s << u" "_s + cd + u"-1"_s << u"999999-1"_s
            << u"x-1"_s << u"-1"_s;
        return out;
    }

    // The new statements' rows in the old one's shape: the owner's columns
    // beside each of its instalments.
    QStringList carneNovo(const QString& cdCarne) {
        // CodigoDoCarne gives no value for a text that is not a booklet code; no statement is sent
        // then and the result is empty, as the old comparison of texts gave.
        const std::optional<qint64> cd = recebiveis::CodigoDoCarne(cdCarne);
        if (!cd) return {};
        const int tipo = recebiveis::RetornaTipoCarne(cdCarne);
        db::Params pd;
        pd.ParamByName(u"codigo"_s).Value = *cd;
        const db::ResultSet dono = conn().execute(recebiveis::SqlDonoCarne(tipo), pd);
        if (dono.rowCount() == 0) return {};
        // EXPECT and not ASSERT: a fatal assertion returns without a value, so it does not compile
        // in a function that returns a list.
        EXPECT_EQ(dono.rowCount(), 1) << qPrintable(cdCarne);
        db::Params pp;
        // The second statement depends on the first: the owner's id, read by position from column
        // 0, is what the instalments are searched by. SqlDonoCarne must therefore keep the id as
        // its first column.
        pp.ParamByName(u"id"_s).Value = dono.cell(0, 0);
        const db::ResultSet parcelas = conn().execute(recebiveis::SqlParcelasCarne(tipo), pp);
        // The owner's line is repeated before each instalment, joined by the bar that linhas puts
        // between fields, so that it equals one row of the old join. An owner without instalments
        // gives an empty list, just as the old inner join did.
        const QString cabeca = mesmaslinhas::linhas(dono, ColunasDono).value(0);
        QStringList out;
        for (const QString& p : mesmaslinhas::linhas(parcelas, ColunasParcela))
            out << cabeca + u'|' + p;
        return out;
    }

    QStringList carneVelho(const QString& cdCarne) {
        const int tipo = recebiveis::RetornaTipoCarne(cdCarne);
        // carneAntigo would read a kind of -1 as a duplicata, so a text without a kind ends here
        // with no rows.
        if (tipo < 0) return {};
        db::Params p;
        p.ParamByName(u"cdCarne"_s).Value = cdCarne;
        return mesmaslinhas::linhas(conn().execute(carneAntigo(tipo), p),
                                    ColunasDono + ColunasParcela);
    }
};

TEST_F(ConsultasLimitadas, TheBookletOfEveryCodeReadsAsTheOldStatementDid) {
    // Two empty lists are equal, so equality alone would pass if nothing were found. Counting the
    // booklets that do have rows, and checking the number afterwards, rules that out.
    int achados = 0;
    for (const QString& cd : codigosCarne()) {
        const QStringList velho = carneVelho(cd);
        EXPECT_EQ(carneNovo(cd), velho) << qPrintable(cd);
        if (!velho.isEmpty()) ++achados;
    }
    EXPECT_EQ(achados, vendas().size() - 1 + duplicatas().size())
            << "every sale and duplicata with instalments (all but s5) has its booklet";
    // Days later the counts and charges move with the clock as before.
    setClock(QDateTime(QDate(2026, 4, 20), QTime(8, 0)));
    // The old statement is run again under the new clock instead of reusing the first results,
    // because the counts, charges and overdue flag change with the date.
    for (const QString& cd : codigosCarne())
        EXPECT_EQ(carneNovo(cd), carneVelho(cd)) << qPrintable(cd);
}

TEST_F(ConsultasLimitadas, TheBookletIsSearchedByItsOwnersKeys) {
    for (int tipo : {1, 2}) {
        const plano::Plano dono =
                plano::explica(conn(), recebiveis::SqlDonoCarne(tipo), {{u"codigo"_s, 12}});
        // Only the plans matter here, not the rows. A plan may name a table by its alias, so
        // Historico holds both forms, F beside tbgFatura; a statement that gives a history table a
        // new alias needs that alias in the list, or a full read of it would pass unseen.
        EXPECT_THAT(dono.lidasInteirasDentre(Historico), IsEmpty()) << qPrintable(dono.texto());
        EXPECT_THAT(dono.copiadas, IsEmpty()) << qPrintable(dono.texto());
        const plano::Plano parcelas =
                plano::explica(conn(), recebiveis::SqlParcelasCarne(tipo), {{u"id"_s, 12}});
        EXPECT_THAT(parcelas.lidasInteirasDentre(Historico), IsEmpty())
                << qPrintable(parcelas.texto());
        // The shops' interest parameters (a row a shop) are all SQLite copies.
        for (const QString& c : parcelas.copiadas)
            EXPECT_EQ(c, u"vwParametroLoja"_s) << qPrintable(parcelas.texto());
    }
}

// Each booklet form loads a booklet with one statement for its owner and one
// for its instalments.
TEST_F(ConsultasLimitadas, ABookletLoadsWithEachStatementOnce) {
    // Each form and its counter live in a block of their own, so both are gone before the next
    // form opens and the statements of one are not charged to another.
    Local->idLoja = loja;
    const QString cd = codigo(u"tbgVenda"_s, u"cdVenda"_s, s1) + u"-1"_s;
    {
        TfrmBaixaFaturas f;
        f.show();
        // The counter starts after show(), so what the form sends while it opens is left out and
        // only MontaFaturas is measured. repetidos() must be empty, meaning that no statement was
        // sent twice, and the text searched for below picks out the one that reads the
        // instalments.
        plano::ContaComandos conta(conn());
        f.MontaFaturas(cd);
        EXPECT_THAT(conta.repetidos(), IsEmpty());
        EXPECT_EQ(conta.vezes(u"FROM vwFaturaCarne"_s), 1);
        // The same booklet gives two lines here and three in TfrmAlterarFaturas below; the
        // difference belongs to the forms, so the two figures are not meant to be made equal.
        EXPECT_EQ(f.lsvFaturas->topLevelItemCount(), 2);
    }
    {
        TfrmBaixaRetroativa f;
        f.show();
        plano::ContaComandos conta(conn());
        f.MontaFaturas(cd);
        EXPECT_THAT(conta.repetidos(), IsEmpty());
        EXPECT_EQ(conta.vezes(u"FROM vwFaturaCarne"_s), 1);
    }
    {
        TfrmAlterarFaturas f;
        f.show();
        plano::ContaComandos conta(conn());
        f.MontaFaturas(cd);
        EXPECT_THAT(conta.repetidos(), IsEmpty());
        EXPECT_EQ(conta.vezes(u"FROM vwFaturaCarne"_s), 1);
        EXPECT_EQ(f.lsvFaturas->topLevelItemCount(), 3);
    }
    dialogs->verifyConsumed();
}

TEST_F(ConsultasLimitadas, OpenReceivablesReadAsTheOldStatementDid) {
    using contasreceber::JuntaEnderecoCliente;
    const auto em = [](const QString& coluna, const QList<int>& ids) {
        return TFiltroRelatorio::CondicaoIn(coluna, ids);
    };
    // Old and new conditions are kept apart because the address is no longer read from a view: the
    // old text can say E.idCidade, while the new one needs the expression that sqlpessoa::Endereco
    // builds for that column. Conditions on V and P are the same text on both sides.
    const struct Caso {
        const char* nome;
        QString antigas, novas;
        QDate inicio, fim;
    } casos[] = {
            {"tudo do ano", {}, {}, QDate(2026, 1, 1), QDate(2026, 12, 31)},
            {"o mês", {}, {}, QDate(2026, 3, 1), QDate(2026, 3, 25)},
            {"uma loja", em(u"V.idLoja"_s, {loja}), em(u"V.idLoja"_s, {loja}), QDate(2026, 1, 1),
             QDate(2026, 12, 31)},
            {"uma cidade e um bairro",
             em(u"E.idCidade"_s, {brasilia}) + em(u"E.idBairro"_s, {jardim}),
             em(sqlpessoa::Endereco(u"E"_s, u"idCidade"_s), {brasilia}) +
                     em(sqlpessoa::Endereco(u"E"_s, u"idBairro"_s), {jardim}),
             QDate(2026, 1, 1), QDate(2026, 12, 31)},
            {"faixas e negativados",
             em(u"V.idStatusAdimplencia"_s, {2, 4, 5}) +
                     contasreceber::CondicaoNegativacao(u"NÃO"_s),
             em(u"V.idStatusAdimplencia"_s, {2, 4, 5}) +
                     contasreceber::CondicaoNegativacao(u"NÃO"_s),
             QDate(2026, 1, 1), QDate(2026, 12, 31)},
    };
    int linhas = 0;
    for (const Caso& c : casos) {
        db::Params p;
        p.ParamByName(u"usuario"_s).Value = Local->idUsuario;
        // The last day is included by stopping before the midnight that follows it: for 01/03 to
        // 25/03 the bounds are 01/03 00:00 and 26/03 00:00, so an instalment due at any hour of
        // the 25th is in. One set of parameters serves both statements, which therefore have to
        // use the same names.
        p.ParamByName(u"dtInicio"_s).Value = c.inicio.startOfDay();
        p.ParamByName(u"dtFimMaisUm"_s).Value = c.fim.addDays(1).startOfDay();
        const QStringList velho =
                mesmaslinhas::linhas(conn().execute(contasReceberAntigo(c.antigas), p));
        const QString novo = TfrmImpContasReceber::SqlRelatorio(conn().dialect(), c.novas);
        // Rows are compared in the order they come, so the new statement has to keep the old ORDER
        // BY as well as the same rows.
        EXPECT_EQ(mesmaslinhas::linhas(conn().execute(novo, p)), velho) << c.nome;
        linhas += velho.size();
        // The variable has the name of the namespace; plano::explica still compiles because the
        // lookup of a name before :: ignores variables. The plan is taken with the same parameters
        // as the rows, and for every case, since each condition may lead the database to choose
        // another path.
        const plano::Plano plano = plano::explica(conn(), novo, p);
        EXPECT_THAT(plano.lidasInteirasDentre(Historico), IsEmpty()) << c.nome << "\n"
                                                                     << qPrintable(plano.texto());
        EXPECT_THAT(visoesCopiadas(plano), IsEmpty()) << c.nome << "\n"
                                                      << qPrintable(plano.texto());
    }
    // A floor over all the cases together, so that the equalities above cannot be met by empty
    // results.
    EXPECT_GT(linhas, 20) << "the cases list instalments";
}

TEST_F(ConsultasLimitadas, TheCustomerRecordReadsAsTheOldStatementDid) {
    // Every customer of the book is compared, since the owner of an instalment may be a sale or a
    // duplicata and the two reach the person by different joins. The old statement found the
    // person only through a COALESCE over both owners, after joining them; the new one must give
    // the same rows in the same order.
    for (int pessoa : {c1, c2, c3, c4, c5, c6, c7, cliente}) {
        db::Params p;
        p.ParamByName(u"pessoa"_s).Value = pessoa;
        EXPECT_EQ(mesmaslinhas::linhas(conn().execute(TfrmImpFichaCliente::SqlFaturas(), p)),
                  mesmaslinhas::linhas(conn().execute(FichaAntiga, p)))
                << "person " << pessoa;
        // The plan is checked for the new statement alone; the old one is run only for its rows.
        const plano::Plano plano = plano::explica(conn(), TfrmImpFichaCliente::SqlFaturas(), p);
        EXPECT_THAT(plano.lidasInteirasDentre(Historico), IsEmpty()) << qPrintable(plano.texto());
        EXPECT_THAT(visoesCopiadas(plano), IsEmpty()) << qPrintable(plano.texto());
    }
}

// Statements that joined vwPessoa, vwEndereco or vwUsuario outer join their
// tables instead: the columns read the same for every sale, with or without
// a customer, an address or a seller.
TEST_F(ConsultasLimitadas, PersonAddressAndUserFromTheirTablesReadAsTheirViews) {
    // The columns that each view offers and that sqlpessoa must be able to give from the tables. A
    // column missing from these lists is not compared, so one added to the helpers should be added
    // here too.
    const QStringList pessoa{
            u"idPessoa"_s,       u"cdPessoa"_s,       u"nmPessoa"_s,      u"Tipo"_s,
            u"flPessoaFisica"_s, u"cdCPFCNPJ"_s,      u"cdRG"_s,          u"dtNascimento"_s,
            u"flMasculino"_s,    u"dsApelido"_s,      u"nmRazaoSocial"_s, u"cdIE"_s,
            u"cdIM"_s,           u"idCRT"_s,          u"idLogradouro"_s,  u"nnEndereco"_s,
            u"dsComplemento"_s,  u"cdTelefoneFixo"_s, u"cdTelefoneC1"_s,  u"cdTelefoneC2"_s,
            u"dsEmail"_s,        u"flNegativada"_s};
    const QStringList endereco{u"idLogradouro"_s, u"nmLogradouro"_s, u"cdCEP"_s,    u"idBairro"_s,
                               u"nmBairro"_s,     u"idCidade"_s,     u"nmCidade"_s, u"idEstado"_s,
                               u"nmEstado"_s,     u"sgEstado"_s};
    const QStringList usuario{u"idUsuario"_s,    u"nmUsuario"_s, u"nmLogin"_s,
                              u"NomeEUsuario"_s, u"idLoja"_s,    u"idUnidade"_s,
                              u"idFuncao"_s,     u"dtInativo"_s, u"idUsuarioCorporativo"_s};
    // The same columns are built twice, once read from the views and once through the helpers,
    // under the same output names. The prefixes p_, e_ and u_ are needed because idLogradouro is
    // in both the person and the address, and would otherwise appear twice in one result.
    QStringList viaVisoes, viaTabelas;
    for (const QString& c : pessoa) {
        // A single arg call replaces every %1 in the text, so cdRG becomes "P.cdRG AS p_cdRG".
        viaVisoes << u"P.%1 AS p_%1"_s.arg(c);
        // arg applies to the literal alone, before the +, so a percent sign inside the expression
        // from sqlpessoa is left as it is.
        viaTabelas << sqlpessoa::Pessoa(u"P"_s, c) + u" AS p_%1"_s.arg(c);
    }
    for (const QString& c : endereco) {
        viaVisoes << u"E.%1 AS e_%1"_s.arg(c);
        viaTabelas << sqlpessoa::Endereco(u"E"_s, c) + u" AS e_%1"_s.arg(c);
    }
    for (const QString& c : usuario) {
        viaVisoes << u"U.%1 AS u_%1"_s.arg(c);
        viaTabelas << sqlpessoa::Usuario(u"U"_s, c) + u" AS u_%1"_s.arg(c);
    }
    const QString velho = u"SELECT V.idVenda, "_s + viaVisoes.join(u", "_s) +
                          u" FROM tbgVenda V LEFT JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
                          "LEFT JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
                          "LEFT JOIN vwUsuario U ON U.idUsuario = V.idVendedor "
                          "ORDER BY V.idVenda"_s;
    // The person has to be joined before the address, whose key is P.idLogradouro. The helpers'
    // texts are appended one after the other with nothing between them, so each must end in a
    // space for the next JOIN or the ORDER BY to follow.
    const QString novo = u"SELECT V.idVenda, "_s + viaTabelas.join(u", "_s) +
                         u" FROM tbgVenda V "_s + sqlpessoa::JuntaPessoa(u"P"_s, u"V.idPessoa"_s) +
                         sqlpessoa::JuntaEndereco(u"E"_s, u"P.idLogradouro"_s) +
                         sqlpessoa::JuntaUsuario(u"U"_s, u"V.idVendedor"_s) +
                         u"ORDER BY V.idVenda"_s;
    const QStringList linhas = mesmaslinhas::linhas(conn().execute(velho));
    EXPECT_EQ(mesmaslinhas::linhas(conn().execute(novo)), linhas);
    // One row for each sale shows that the outer joins neither drop a sale without customer,
    // address or seller nor repeat one.
    EXPECT_EQ(linhas.size(), vendas().size());
    // A column the helper does not know must fail while the statement is being built, and not
    // reach the database as a wrong name.
    EXPECT_THROW(sqlpessoa::Pessoa(u"P"_s, u"nmInexistente"_s), std::logic_error);
    // Only copies are checked here. The statement asks for every sale, so reading tbgVenda whole
    // is expected and lidasInteirasDentre would have nothing to prove.
    const plano::Plano p = plano::explica(conn(), novo + u" LIMIT 1"_s);
    EXPECT_THAT(p.copiadas, IsEmpty()) << qPrintable(p.texto());
}

TEST_F(ConsultasLimitadas, TheDelinquencySummaryReadsAsTheOldStatementsDid) {
    // Returns a fresh filter on each call, so what one case sets does not stay for the next; each
    // case then changes only the field it is about.
    const auto marco = [] {
        TFiltroInadimplencia f;
        f.dtIni = QDate(2026, 3, 1);
        f.dtFim = QDate(2026, 3, 31);
        return f;
    };
    // The cases are functions and not ready filters because they are applied over March; those
    // that need an id of the book capture this to reach the fixture.
    const struct Caso {
        const char* nome;
        std::function<void(TFiltroInadimplencia&)> ajusta;
    } casos[] = {
            {"março", [](TFiltroInadimplencia&) {}},
            {"o ano",
             [](TFiltroInadimplencia& f) {
                 f.dtIni = QDate(2026, 1, 1);
                 f.dtFim = QDate(2026, 12, 31);
             }},
            {"região", [this](TFiltroInadimplencia& f) { f.idRegiao = sul; }},
            {"loja", [this](TFiltroInadimplencia& f) { f.idLoja = loja; }},
            {"vendedores",
             [this](TFiltroInadimplencia& f) {
                 f.Vendedores = {beto, ana};
             }},
            {"negativados", [](TFiltroInadimplencia& f) { f.flNegativados = true; }},
    };
    // Only the analytic statement takes a list of statuses; the other two group whatever statuses
    // the sales have.
    const QList<int> faixas{1, 2, 3, 4, 5, 8};
    int linhas = 0;
    for (const Caso& c : casos) {
        TFiltroInadimplencia f = marco();
        c.ajusta(f);
        // Runs one statement with the filter bound as the form binds it, which needs a db::Query
        // and not plain parameters, and returns its rows with its plan. The rows are turned into
        // text before q goes out of scope.
        const auto roda = [&](const QString& sql, bool agora) {
            db::Query q(&conn());
            q.SQL.setText(sql);
            f.Vincula(q);
            // The new statements take the time as a parameter where the old ones call ivelo_now().
            // Agora has to be the moment the database clock shows, or instalments due between the
            // two would be overdue on one side only.
            if (agora) q.ParamByName(u"agora"_s).Value = Agora;
            q.Open();
            // The plan is asked for with the parameters already bound to q, so it belongs to the
            // same statement and values whose rows were just read.
            const plano::Plano p = plano::explica(conn(), sql, q.Parameters);
            return std::make_pair(mesmaslinhas::linhas(*q.result()), p);
        };
        // Each old statement beside the one that replaced it; the last field says whether the new
        // one has :agora. The synthetic count does not look at due dates, so it has none.
        const struct {
            QString velho, novo;
            bool agora;
        } pares[] = {{statusAntigo(f), TfrmInadimplencia::SqlStatus(f), true},
                     {analiticoAntigo(f, faixas), TfrmInadimplencia::SqlAnalitico(f, faixas), true},
                     {sinteticoAntigo(f), TfrmInadimplencia::SqlSintetico(f), false}};
        for (const auto& par : pares) {
            // The old statement never receives :agora, since it has no such parameter.
            const auto velho = roda(par.velho, false);
            const auto novo = roda(par.novo, par.agora);
            EXPECT_EQ(novo.first, velho.first) << c.nome << "\n" << qPrintable(par.novo);
            linhas += velho.first.size();
            EXPECT_THAT(novo.second.lidasInteirasDentre(Historico), IsEmpty())
                    << c.nome << "\n"
                    << qPrintable(novo.second.texto());
            EXPECT_THAT(visoesCopiadas(novo.second), IsEmpty()) << c.nome << "\n"
                                                                << qPrintable(novo.second.texto());
        }
    }
    // Counted over all filters and all three statements, so a filter that finds little is allowed
    // but an empty book is not.
    EXPECT_GT(linhas, 40) << "the cases find sales and instalments";
}

// A typed pattern or part of a name is matched against every sale (as the
// user asked); what no longer grows with the history is the count of each
// owner's instalments, now taken for the owners matched only.
TEST_F(ConsultasLimitadas, TheReversalsLookUpFindsWhatTheOldStatementFound) {
    // The cases go from the widest to the narrowest text: a lone % is a typed pattern that matches
    // every code, the code of s14 is typed in full, and the others look for a part of a name or of
    // a document.
    const struct Caso {
        int opcao;
        QString texto;
    } casos[] = {{TfrmLocalizaFaturas::VendaDuplicata, u"%"_s},
                 {TfrmLocalizaFaturas::VendaDuplicata, codigo(u"tbgVenda"_s, u"cdVenda"_s, s14)},
                 {TfrmLocalizaFaturas::Cliente, u"DANIEL"_s},
                 {TfrmLocalizaFaturas::Cliente, u"a"_s},
                 {TfrmLocalizaFaturas::CpfCnpj, u"0"_s}};
    int linhas = 0;
    for (const Caso& c : casos) {
        db::Params p;
        p.ParamByName(u"texto"_s).Value = c.texto;
        // Neither statement promises an order, so both results are sorted before they are
        // compared; a different plan may return the same rows in another sequence.
        const QStringList velho = mesmaslinhas::ordenadas(
                conn().execute(localizaAntigo(conn().dialect(), c.opcao), p));
        EXPECT_EQ(mesmaslinhas::ordenadas(conn().execute(
                          TfrmLocalizaFaturas::SqlLocaliza(conn().dialect(), c.opcao), p)),
                  velho)
                << c.opcao << " " << qPrintable(c.texto);
        // Rows are added up over the cases to make sure that the searches do find owners.
        linhas += velho.size();
    }
    EXPECT_GT(linhas, 8);
}

TEST_F(ConsultasLimitadas, ShopsReadAsBeforeTheirAddressCameFromItsTables) {
    // The person EMPRESA receives the street of c1, and lojaSul then gets c7 as its legal person.
    // Both changes come before either reading, so that the old text and the view are compared over
    // the same altered shops.
    exec(u"UPDATE tbgPessoa SET idLogradouro = (SELECT idLogradouro FROM tbgPessoa WHERE "
         "idPessoa = :c) WHERE idPessoa = (SELECT idPessoa FROM tbgPessoa WHERE nmPessoa = "
         "'EMPRESA')"_s,
         {{u"c"_s, c1}});
    exec(u"UPDATE tbgLoja SET idPessoaJuridica = :p WHERE idLoja = :l"_s,
         {{u"p"_s, c7}, {u"l"_s, lojaSul}});
    // The old text lists its columns while the new side takes SELECT *, so a column added to
    // vwLoja makes the rows differ until it is added to LojasAntigas too.
    const QStringList velho = mesmaslinhas::linhas(conn().execute(LojasAntigas));
    const QStringList novo =
            mesmaslinhas::linhas(conn().execute(u"SELECT * FROM vwLoja ORDER BY idLoja"_s));
    EXPECT_EQ(novo, velho);
    EXPECT_GE(velho.size(), 3);
    // Checks the view as other statements use it: joined to a single sale, it must be resolved for
    // that sale's shop and not be built for all of them first.
    const plano::Plano p = plano::explica(
            conn(),
            u"SELECT L.nmLoja, L.nmCidade FROM tbgVenda V JOIN vwLoja L ON L.idLoja = "
            "V.idLoja WHERE V.idVenda = :v"_s,
            {{u"v"_s, s1}});
    EXPECT_THAT(visoesCopiadas(p), IsEmpty()) << qPrintable(p.texto());
}

// Boletos as they were read: each instalment's latest through the view that
// groups every boleto of the chain.
QString boletosAntigos(const QString& faturas) {
    // The list of instalments goes into the IN as text, so it must be numbers separated by commas
    // and cannot be empty. The other marker is the formatted document, used twice. The latest
    // boleto is chosen before the other filters apply: when it is a pending PIX or fails the
    // remittance test, the instalment gives no row, and an older boleto does not take its place.
    return u"SELECT B.idBoleto, B.idFatura, B.idContaBancaria, B.idBanco, B.nnNossoNumero, "
           "B.dsNossoNumero, B.dsLocalPagamento, "
           "B.nmCedente, B.cdCNPJCedente, B.dsAgenciaCodCedente, B.cdCedente, "
           "B.dsEnderecoCedente, B.dtDocumento, B.nnDocumento, "
           "B.cdEspecieDoc, B.nnEspecieDoc, B.cdAceite, B.cdCarteira, B.cdEspecie, "
           "B.vlDocumento, B.dtVencimento, B.dtEmissao, "
           "B.nmSacado, B.cdCPFSacado, B.flSacadoPessoaFisica, B.nmEnderecoSacado, "
           "B.nnEnderecoSacado, B.nmBairroSacado, "
           "B.nmCidadeSacado, B.cdUFSacado, B.cdCEPSacado, B.cdCodBarras, "
           "B.dsLinhaDigitavel, B.dsInstrucoes1, B.dsInstrucoes2, "
           "B.dsInstrucoes3, B.dsInstrucoes4, B.dsInstrucoes5, B.dsInstrucoes6, "
           "B.idLojaEmite, B.idUnidadeEmite, B.flImpresso, "
           "B.codQrcode, B.codUrlQrcode, B.dtPago, B.dtCredito, B.vlLiquido, B.dtTarifa, "
           "B.vlTarifa, B.idUsuarioProcessa, "
           "ivelo_now() AS dtProcessamento, "
           "TRIM(COALESCE(B.nmSacado, '')) || ' - ' || COALESCE(%1, '') AS "
           "nmSacadoComCPF, "
           "CASE WHEN B.flSacadoPessoaFisica = 1 THEN 'CPF' ELSE 'CNPJ' END AS TipoDoc, "
           "F.cdReferencia, "
           "COALESCE(F.idVenda, F.idDuplicata, F.idMovimentoFinanceiro) AS idChave, "
           "COALESCE(V.cdVenda, D.cdDuplicata, F.idMovimentoFinanceiro) AS Codigo, "
           "CASE WHEN F.idVenda IS NOT NULL THEN 'Venda: ' WHEN F.idDuplicata IS NOT NULL "
           "THEN 'Duplicata: ' ELSE 'Remessa: ' END AS Tipo, "
           "CASE WHEN F.idVenda IS NULL AND F.idDuplicata IS NULL THEN 'Remessa de Loja' "
           "ELSE 'Compra nas óticas zorvi' END AS dsServicos, "
           "COALESCE(LV.nmLoja, LD.nmLoja, LE.nmLoja) AS nmLoja, "
           "COALESCE(E.nmLogradouro, '') || ', ' || COALESCE(P.nnEndereco, '') || "
           "  CASE WHEN TRIM(COALESCE(P.dsComplemento, '')) <> '' THEN ' - ' || "
           "TRIM(P.dsComplemento) ELSE '' END AS dsEndereco1, "
           "COALESCE(E.nmBairro, '') || ' - ' || COALESCE(E.nmCidade, '') || ' - ' || "
           "COALESCE(E.sgEstado, '') || ' - ' || "
           "  COALESCE(E.cdCEP, '') AS dsEndereco2, "
           "CASE WHEN F.idVenda IS NOT NULL THEN 1 WHEN F.idDuplicata IS NOT NULL THEN 2 "
           "ELSE 3 END AS nnTipo, "
           "BC.nmBanco, BC.cdBancoBoleto, "
           "%1 AS CpfCnpjFormatado, "
           "formatarCNPJ(B.cdCNPJCedente) AS cdCNPJCedenteFormatado "
           "FROM finBoleto B "
           "INNER JOIN vwUltimoBoleto UB ON UB.idFatura = B.idFatura AND UB.idBoleto = "
           "B.idBoleto "
           "INNER JOIN vwFatura F ON F.idFatura = B.idFatura "
           "INNER JOIN finBanco BC ON BC.idBanco = B.idBanco "
           "LEFT JOIN tbgVenda V ON V.idVenda = F.idVenda "
           "LEFT JOIN finDuplicata D ON D.idDuplicata = F.idDuplicata "
           "LEFT JOIN tbgLoja LV ON LV.idLoja = V.idLoja "
           "LEFT JOIN tbgLoja LD ON LD.idLoja = D.idLoja "
           "LEFT JOIN tbgLoja LE ON LE.idLoja = B.idLojaEmite "
           "LEFT JOIN vwPessoa P ON P.idPessoa = COALESCE(V.idPessoa, D.idPessoa) "
           "LEFT JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
           "WHERE F.flExcluida = 0 AND F.dtPago IS NULL AND B.flPixPendente = 0 "
           "  AND NOT EXISTS (SELECT 1 FROM finBoletoArquivoRemessa R WHERE R.idBoleto = "
           "B.idBoleto AND R.cdMovimento = '02') "
           "  AND B.idFatura IN (%2) "
           "ORDER BY B.dtVencimento, B.idBoleto"_s.arg(
                   u"CASE WHEN B.flSacadoPessoaFisica = 1 THEN formatarCPF(B.cdCPFSacado) ELSE "
                   "formatarCNPJ(B.cdCPFSacado) END"_s,
                   faturas);
}

// Everything but the instalment is outer joined, so one without a boleto is still listed, with a
// null idBoleto. The test below reads that column by position, so the order of the first nine
// columns must stay.
const QString ParcelasDuplicataAntigas =
        u"SELECT F.idFatura, F.cdReferencia, F.dtVencimento, F.vlFatura, F.dtPago, F.vlPago, "
        "F.idFormaPagamento, "
        "FP.dsFormaPagamento, UB.idBoleto, B.nnNossoNumero, BK.nmBanco, U.NomeEUsuario, "
        "LB.nmLoja AS nmLojaBaixa "
        "FROM tbgFatura F "
        "LEFT JOIN finFormaPagamento FP ON FP.idFormaPagamento = F.idFormaPagamento "
        "LEFT JOIN vwUltimoBoleto UB ON UB.idFatura = F.idFatura "
        "LEFT JOIN finBoleto B ON B.idBoleto = UB.idBoleto "
        "LEFT JOIN finBanco BK ON BK.idBanco = B.idBanco "
        "LEFT JOIN vwUsuario U ON U.idUsuario = F.idUsuario "
        "LEFT JOIN tbgLoja LB ON LB.idLoja = F.idLojaBaixa "
        "WHERE F.idDuplicata = :idDono AND F.flExcluida = 0 ORDER BY F.dtVencimento, F.idFatura"_s;

// A sale and two duplicatas whose instalments have none, one and several
// boletos (each replaced one cancelled at the bank), issued by the boleto
// writer; a duplicata of a company.
class BoletosPorParcela : public BoletoTest {
protected:
    void SetUp() override {
        BoletoTest::SetUp();
        // A fatal failure inside the base SetUp returns only from that function; without this
        // check the lines below would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        conta(2, loja);
        const int empresa = pessoaJuridica(u"FIRMA SA"_s, CNPJ);
        dup = duplicata(cliente);
        dupEmpresa = duplicata(empresa);
        // The position in this list ties each instalment to its number of boletos below: the first
        // three have no duplicata given, the next two belong to dup and the last to dupEmpresa. An
        // instalment added here needs its number there, because the loop runs over faturas and
        // indexes boletos.
        faturas = {fatura(QDate(2025, 4, 10), u"10.00"_s),
                   fatura(QDate(2025, 5, 10), u"20.00"_s),
                   fatura(QDate(2025, 6, 10), u"30.00"_s),
                   fatura(QDate(2025, 4, 15), u"40.00"_s, 0, dup, u"1/2"_s),
                   fatura(QDate(2025, 5, 15), u"50.00"_s, 0, dup, u"2/2"_s),
                   fatura(QDate(2025, 4, 20), u"60.00"_s, 0, dupEmpresa)};
        // None, one, two and three boletos are all covered: 20.00 is issued three times and keeps
        // the third, 30.00 has none. Five instalments end with a boleto, three of them in the
        // duplicatas, and the tests below count on both figures.
        const int boletos[] = {1, 3, 0, 2, 1, 2};
        for (int i = 0; i < faturas.size(); ++i)
            for (int b = 0; b < boletos[i]; ++b) {
                // The first boleto has nothing before it to cancel. From the second on, the
                // standing one is marked as printed and cancelled before the next is issued; for
                // the 20.00 instalment that happens twice.
                if (b > 0) {
                    // The standing one goes to the bank's cancellation first.
                    const int anterior = ultimoBoleto(faturas[i]);
                    uBoleto::MarcaBoletoImpresso(anterior);
                    ASSERT_TRUE(uBoleto::CancelaBoleto(anterior));
                }
                QString erro;
                // The error text filled in by GeraBoleto is shown on failure, and the assertion is
                // fatal because the later boletos of an instalment build on the earlier ones.
                ASSERT_TRUE(uBoleto::GeraBoleto(faturas[i], erro)) << erro.toStdString();
            }
    }
    int dup = 0, dupEmpresa = 0;
    QList<int> faturas;
};

TEST_F(BoletosPorParcela, TheLatestBoletosPrintAsTheOldStatementReadThem) {
    QStringList chaves;
    // All six instalments are asked for, including the one without a boleto, and the same joined
    // text goes to the form and to the old statement.
    for (int f : faturas) chaves << QString::number(f);
    TfrmImprimeBoleto f;
    f.idFaturas = chaves.join(u", "_s);
    f.MontaRelatorio();
    const QStringList velho =
            mesmaslinhas::linhas(conn().execute(boletosAntigos(chaves.join(u", "_s))));
    // The rows are taken from the query that MontaRelatorio leaves open in the form, so the test
    // reads what the report would print and not a second run of the statement.
    EXPECT_EQ(mesmaslinhas::linhas(*f.qryImpBoleto.result()), velho);
    // Of the six instalments only 30.00 is missing; those issued two or three times count once,
    // with the latest.
    EXPECT_EQ(velho.size(), 5) << "one boleto for each instalment that has one";
    dialogs->verifyConsumed();
}

TEST_F(BoletosPorParcela, ADuplicatasInstalmentsShowTheirLatestBoletoAsBefore) {
    int comBoleto = 0;
    for (int d : {dup, dupEmpresa}) {
        db::Params p;
        p.ParamByName(u"idDono"_s).Value = d;
        const db::ResultSet velho = conn().execute(ParcelasDuplicataAntigas, p);
        EXPECT_EQ(mesmaslinhas::linhas(conn().execute(TfrmCadDuplicata::SqlParcelas(), p)),
                  mesmaslinhas::linhas(velho));
        // Column 8, counting from 0, is idBoleto. It is read from the old statement, whose columns
        // are fixed above, so the count does not depend on how the new one is written.
        for (int i = 0; i < velho.rowCount(); ++i) comBoleto += velho.cell(i, 8).isNull() ? 0 : 1;
        const plano::Plano plano = plano::explica(conn(), TfrmCadDuplicata::SqlParcelas(), p);
        // The check is narrower than Historico: only the instalments and the boletos, by table
        // name or alias, have to be found by key here.
        EXPECT_THAT(plano.lidasInteirasDentre({u"B"_s, u"BD"_s, u"finBoleto"_s, u"F"_s}), IsEmpty())
                << qPrintable(plano.texto());
        EXPECT_THAT(visoesCopiadas(plano), IsEmpty()) << qPrintable(plano.texto());
    }
    // Both instalments of dup and the single one of dupEmpresa.
    EXPECT_EQ(comBoleto, 3);
}

} // namespace
