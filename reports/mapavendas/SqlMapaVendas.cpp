#include "SqlMapaVendas.h"
#include "reports/SqlRelatorios.h"

using namespace Qt::StringLiterals;

namespace mapavendas {

namespace {

// The pieces of the selection a block or subtotal applies beyond those every
// one applies (period, units, partner plans, people, invoiced only).
enum Peca {
    Regiao = 1,
    Lojas = 2,    // the stores covered
    Visiveis = 4, // every store the user may see (the subtotals of a person)
    Caixa = 8,    // only methods counted in the cash (sales)
    Tipo = 16     // the method's payment type joined (a method without one keeps its own row)
};

// A sale's payment lines or a duplicata's, with the columns the map reads.
struct Origem {
    bool venda;
    QString documento, status, parcelas, valorParcela, forma, loja, unidade, convenio, data;
};

const Origem Vendas{true,
                    u"V.idVenda"_s,
                    u"V.idStatusFinanceiro"_s,
                    u"VP.qtParcela"_s,
                    u"VP.vlParcela"_s,
                    u"VP.idFormaPagamento"_s,
                    u"V.idLoja"_s,
                    u"V.idUnidade"_s,
                    u"V.idConvenio"_s,
                    u"VP.dtRegistro"_s};
const Origem Duplicatas{false,
                        u"D.idDuplicata"_s,
                        u"D.idStatusFinanceiro"_s,
                        u"DM.qtParcela"_s,
                        u"DM.vlParcela"_s,
                        u"DM.idFormaPagamento"_s,
                        u"D.idLoja"_s,
                        u"D.idUnidade"_s,
                        u"D.idConvenio"_s,
                        u"D.dtEmissao"_s};

// The row key of a model.
struct Chave {
    QString id, codigo, nome;
};

Chave chave(Modelo m) {
    if (m == Modelo::Loja) return {u"L.idLoja"_s, u"L.cdLoja"_s, u"L.nmLoja"_s};
    // Users have no code of their own: their key orders them.
    return {u"U.idUsuario"_s, u"U.idUsuario"_s, u"U.NomeEUsuario"_s};
}

// The person a row of models 1 and 2 belongs to, and whom the ticked users
// are matched against: a duplicata has only its seller.
QString pessoa(const Origem& o, Modelo m) {
    if (!o.venda) return u"D.idVendedor"_s;
    return m == Modelo::VendedorDomiciliar ? u"V.idConsultor"_s : u"V.idVendedor"_s;
}

QString valor(const Origem& o) { return o.valorParcela + u" * "_s + o.parcelas; }
QString cancelado(const Origem& o) { return o.status + u" IN (3, 4)"_s; }
QString ativo(const Origem& o) { return o.status + u" IN (1, 2)"_s; }

// Where the subtotals of a key look: the key's store in model 0, and a
// person's sales in every store the user may see in models 1 and 2.
int escopoDaChave(Modelo m) { return m == Modelo::Loja ? Lojas : Visiveis; }

QString from(const Origem& o, Modelo m, int pecas) {
    QString s = o.venda ? u" FROM tbgVenda V JOIN tbgLoja L ON L.idLoja = V.idLoja"
                          " JOIN tbgVendaFormaPagamento VP ON VP.idVenda = V.idVenda"
                          " JOIN finFormaPagamento F ON F.idFormaPagamento = VP.idFormaPagamento"_s
                        : u" FROM finDuplicata D JOIN tbgLoja L ON L.idLoja = D.idLoja"
                          " JOIN vwDuplicataMapaVendas DM ON DM.idDuplicata = D.idDuplicata"
                          " JOIN finFormaPagamento F ON F.idFormaPagamento = DM.idFormaPagamento"_s;
    if (pecas & Tipo)
        s += u" LEFT JOIN finTipoFormaPagamento TF ON TF.idTipoForma = F.idTipoForma"_s;
    // A sale whose person is no known user takes no part in models 1 and 2.
    if (m != Modelo::Loja) s += u" JOIN vwUsuario U ON U.idUsuario = "_s + pessoa(o, m);
    return s;
}

QString where(const Origem& o, const TFiltroMapa& f, int pecas) {
    QString s = u" WHERE "_s + TPeriodo::Condicao(o.data);
    if (o.venda && (pecas & Caixa)) s += u" AND F.flContabilizaCaixa = 1"_s;
    if (pecas & Regiao) s += TFiltroRelatorio::CondicaoIn(u"L.idRegiao"_s, f.Regioes);
    // No store covered means no row: IN (NULL).
    if (pecas & Lojas) s += u" AND "_s + o.loja + u" IN "_s + db::Dialect::inList(f.Lojas);
    if (pecas & Visiveis)
        s += u" AND "_s + o.loja +
             u" IN (SELECT LV.idLoja FROM vwLojaVisibilidade LV WHERE LV.idPessoa = :usuario)"_s;
    s += TFiltroRelatorio::CondicaoUnidades(o.unidade, f.Unidades);
    s += TFiltroRelatorio::CondicaoIn(o.convenio, f.Convenios);
    s += TFiltroRelatorio::CondicaoIn(pessoa(o, f.modelo), f.Pessoas);
    if (o.venda && !f.NaoFaturadas) s += u" AND V.dtFaturamento IS NOT NULL"_s;
    return s;
}

// The key and, in models 1 and 2, the person column (equal to it) grouped.
QString grupoChave(const Origem& o, Modelo m, bool comCodigo) {
    const Chave k = chave(m);
    QString s = k.id + (comCodigo ? u", "_s + k.codigo : QString()) + u", "_s + k.nome;
    if (m != Modelo::Loja) s += u", "_s + pessoa(o, m);
    return s;
}

// "A VISTA", "1 VEZ", "3 VEZES".
QString rotulo(const db::Dialect& d, const QString& parcelas) {
    return u"CASE WHEN %1 = 1 THEN '1 VEZ' ELSE %2 || ' VEZES' END"_s.arg(parcelas,
                                                                          d.castText(parcelas));
}

// The payment type a line is reported under: its own method's name for the
// types of code 99, methods 143 and 144, and a method registered without a
// type (its sales are never left out of the rows their key's total counts).
const QString NomeTipo =
        u"CASE WHEN TF.idTipoForma IS NULL OR TF.cdTipoForma = '99' OR F.idFormaPagamento IN "
        "(143, 144) THEN F.dsFormaPagamento ELSE TF.nmTipoForma END"_s;
const QString GrupoTipo =
        u"TF.idTipoForma, TF.cdTipoForma, TF.nmTipoForma, F.idFormaPagamento, F.dsFormaPagamento"_s;

// The three blocks of the plan queries.
enum class Bloco { AVista, Parcelado, Duplicatas };

const Origem& origem(Bloco b) { return b == Bloco::Duplicatas ? Duplicatas : Vendas; }

QString plano(const db::Dialect& d, Bloco b) {
    return b == Bloco::AVista ? u"'A VISTA'"_s : rotulo(d, origem(b).parcelas);
}

QString metodo(Bloco b) {
    switch (b) {
    case Bloco::AVista: return u" AND VP.idFormaPagamento = 1"_s;
    case Bloco::Parcelado: return u" AND VP.idFormaPagamento <> 1"_s;
    case Bloco::Duplicatas: break;
    }
    return {};
}

QString blocoRelatorio(const db::Dialect& d, const TFiltroMapa& f, Bloco b) {
    const Origem& o = origem(b);
    const Chave k = chave(f.modelo);
    // Every status, cash methods, without the region and store ticks.
    const QString subtotal =
            u"SELECT "_s + k.id + u" AS chave, SUM("_s + valor(o) +
            u") AS Total, COUNT(DISTINCT CASE WHEN "_s + o.status + u" NOT IN (3, 4) THEN "_s +
            o.documento + u" END) AS TotalVenda, COUNT(DISTINCT CASE WHEN "_s + cancelado(o) +
            u" THEN "_s + o.documento + u" END) AS TotalVendaCancelada"_s + from(o, f.modelo, 0) +
            where(o, f, Caixa | escopoDaChave(f.modelo)) + u" GROUP BY "_s + k.id;
    // A cash line counts once in its plan's value, whatever its instalments.
    const QString vlPlano = b == Bloco::AVista ? o.valorParcela : valor(o);
    return u"SELECT "_s + plano(d, b) + u" AS qtParcela, SUM("_s + vlPlano + u") AS vlPlano, "_s +
           k.id + u" AS ID, "_s + k.codigo + u" AS COD, "_s + k.nome +
           u" AS NOME, COUNT(DISTINCT "_s + o.documento +
           u") AS qtVendas, T.Total, T.TotalVenda, T.TotalVendaCancelada"_s + from(o, f.modelo, 0) +
           u" LEFT JOIN ("_s + subtotal + u") T ON T.chave = "_s + k.id +
           where(o, f, Caixa | Regiao | Lojas) + metodo(b) + u" AND "_s + ativo(o) +
           u" GROUP BY "_s + o.parcelas + u", "_s + grupoChave(o, f.modelo, true) +
           u", T.Total, T.TotalVenda, T.TotalVendaCancelada"_s;
}

QString blocoGeral(const db::Dialect& d, const TFiltroMapa& f, Bloco b) {
    const Origem& o = origem(b);
    const QString subtotal = u"SELECT SUM(CASE WHEN "_s + o.status + u" NOT IN (3, 4) THEN "_s +
                             valor(o) + u" END) AS Total, COUNT(DISTINCT CASE WHEN "_s +
                             cancelado(o) + u" THEN "_s + o.documento +
                             u" END) AS TotalCancelado, COUNT(DISTINCT CASE WHEN "_s + o.status +
                             u" NOT IN (3, 4) THEN "_s + o.documento + u" END) AS TotalVenda"_s +
                             from(o, f.modelo, 0) + where(o, f, Caixa | Regiao | Lojas);
    return u"SELECT "_s + plano(d, b) + u" AS qtParcela, SUM("_s + valor(o) +
           u") AS vlPlano, COUNT(DISTINCT "_s + o.documento +
           u") AS qtVendas, T.Total, T.TotalCancelado, T.TotalVenda"_s + from(o, f.modelo, 0) +
           u" CROSS JOIN ("_s + subtotal + u") T"_s + where(o, f, Caixa | Regiao | Lojas) +
           metodo(b) + u" AND "_s + o.status + u" NOT IN (3, 4) GROUP BY "_s + o.parcelas +
           u", T.Total, T.TotalCancelado, T.TotalVenda"_s;
}

// One inner row per document, method and instalment count, with the four
// subtotals of its key (every method of the period, every status).
QString blocoResumo(const TFiltroMapa& f, const Origem& o) {
    const Chave k = chave(f.modelo);
    const QString subtotal =
            u"SELECT "_s + k.id + u" AS chave, COUNT(DISTINCT "_s + o.documento +
            u") AS qtVendas, SUM("_s + valor(o) + u") AS vlTotal, SUM(CASE WHEN "_s + ativo(o) +
            u" THEN "_s + valor(o) + u" END) AS vlTotalAtivo, SUM(CASE WHEN "_s + cancelado(o) +
            u" THEN "_s + valor(o) + u" END) AS vlTotalCancelado"_s + from(o, f.modelo, 0) +
            where(o, f, escopoDaChave(f.modelo)) + u" GROUP BY "_s + k.id;
    return u"SELECT "_s + o.parcelas + u" AS qtParcela, SUM("_s + valor(o) + u") AS vlPlano, "_s +
           k.id + u" AS ID, "_s + k.nome + u" AS NOME, CASE WHEN "_s + cancelado(o) +
           u" THEN 1 ELSE 0 END AS flCancelado, TF.cdTipoForma, "_s + NomeTipo +
           u" AS nmTipoForma, S.qtVendas, S.vlTotal, S.vlTotalAtivo, S.vlTotalCancelado"_s +
           from(o, f.modelo, Tipo) + u" LEFT JOIN ("_s + subtotal + u") S ON S.chave = "_s + k.id +
           where(o, f, Caixa | Regiao | Lojas) + u" GROUP BY "_s + o.parcelas + u", "_s +
           grupoChave(o, f.modelo, false) + u", "_s + GrupoTipo + u", "_s + o.documento + u", "_s +
           o.status + u", S.qtVendas, S.vlTotal, S.vlTotalAtivo, S.vlTotalCancelado"_s;
}

// One inner row per key, method, instalment count and status, with the five
// subtotals of the whole selection.
QString blocoResumoPagamento(const TFiltroMapa& f, const Origem& o) {
    const Chave k = chave(f.modelo);
    const QString subtotal =
            u"SELECT COUNT(DISTINCT CASE WHEN "_s + ativo(o) + u" THEN "_s + o.documento +
            u" END) AS qtVendasTotalAtiva, COUNT(DISTINCT CASE WHEN "_s + cancelado(o) +
            u" THEN "_s + o.documento + u" END) AS qtVendasTotalCancelada, SUM("_s + valor(o) +
            u") AS vlTotal, SUM(CASE WHEN "_s + ativo(o) + u" THEN "_s + valor(o) +
            u" END) AS vlTotalAtivo, SUM(CASE WHEN "_s + cancelado(o) + u" THEN "_s + valor(o) +
            u" END) AS vlTotalCancelado"_s + from(o, f.modelo, 0) +
            where(o, f, Caixa | Regiao | Lojas);
    return u"SELECT "_s + o.parcelas + u" AS qtParcela, SUM(CASE WHEN "_s + ativo(o) +
           u" THEN 1 ELSE 0 END) AS QtdVendaAtiva, SUM(CASE WHEN "_s + cancelado(o) +
           u" THEN 1 ELSE 0 END) AS QtdVendaCancelada, SUM("_s + valor(o) +
           u") AS vlPlano, CASE WHEN "_s + ativo(o) + u" THEN SUM("_s + valor(o) +
           u") ELSE 0 END AS vlFormaAtivo, CASE WHEN "_s + cancelado(o) + u" THEN SUM("_s +
           valor(o) + u") ELSE 0 END AS vlFormaCancelado, "_s + k.id + u" AS ID, "_s + k.nome +
           u" AS NOME, TF.cdTipoForma, "_s + NomeTipo +
           u" AS nmTipoForma, S.qtVendasTotalAtiva, S.qtVendasTotalCancelada, S.vlTotal, S.vlTotalAtivo, S.vlTotalCancelado"_s +
           from(o, f.modelo, Tipo) + u" CROSS JOIN ("_s + subtotal + u") S"_s +
           where(o, f, Caixa | Regiao | Lojas) + u" GROUP BY "_s + o.parcelas + u", "_s +
           grupoChave(o, f.modelo, false) + u", "_s + GrupoTipo + u", "_s + o.status +
           u", S.qtVendasTotalAtiva, S.qtVendasTotalCancelada, S.vlTotal, S.vlTotalAtivo, S.vlTotalCancelado"_s;
}

} // namespace

QString SqlRelatorio(const db::Dialect& d, const TFiltroMapa& f) {
    return blocoRelatorio(d, f, Bloco::AVista) + u" UNION ALL "_s +
           blocoRelatorio(d, f, Bloco::Parcelado) + u" UNION ALL "_s +
           blocoRelatorio(d, f, Bloco::Duplicatas) +
           u" ORDER BY COD, ID, vlPlano DESC, qtParcela"_s;
}

QString SqlGeral(const db::Dialect& d, const TFiltroMapa& f) {
    return blocoGeral(d, f, Bloco::AVista) + u" UNION ALL "_s + blocoGeral(d, f, Bloco::Parcelado) +
           u" UNION ALL "_s + blocoGeral(d, f, Bloco::Duplicatas) +
           u" ORDER BY vlPlano DESC, qtParcela"_s;
}

QString SqlResumo(const db::Dialect& d, const TFiltroMapa& f) {
    // A sales row and a duplicata row of one key and type merge only when
    // their subtotals are equal.
    return u"SELECT R.ID, R.NOME, R.nmTipoForma, R.qtVendas, R.vlTotal, R.vlTotalAtivo, "
           u"R.vlTotalCancelado, "
           "SUM(CASE WHEN R.flCancelado = 0 THEN 1 ELSE 0 END) AS QtdVendaAtiva, "
           "SUM(CASE WHEN R.flCancelado = 1 THEN 1 ELSE 0 END) AS QtdVendaCancelada, "
           "SUM(R.vlPlano) AS vlForma, "
           "SUM(CASE WHEN R.flCancelado = 0 THEN R.vlPlano ELSE 0 END) AS vlFormaAtivo, "
           "SUM(CASE WHEN R.flCancelado = 1 THEN R.vlPlano ELSE 0 END) AS vlFormaCancelado, "_s +
           relatorios::Percentual(d,
                                  u"SUM(CASE WHEN R.flCancelado = 0 THEN R.vlPlano ELSE 0 END)"_s,
                                  u"R.vlTotalAtivo"_s) +
           u" AS prAtivo, "_s +
           relatorios::Percentual(d,
                                  u"SUM(CASE WHEN R.flCancelado = 1 THEN R.vlPlano ELSE 0 END)"_s,
                                  u"R.vlTotalCancelado"_s) +
           u" AS prInativo FROM ("_s + blocoResumo(f, Vendas) + u" UNION ALL "_s +
           blocoResumo(f, Duplicatas) +
           u") R GROUP BY R.ID, R.NOME, R.nmTipoForma, R.qtVendas, R.vlTotal, R.vlTotalAtivo, "
           u"R.vlTotalCancelado "
           "ORDER BY R.ID, vlForma DESC, R.nmTipoForma, R.vlTotal"_s;
}

QString SqlResumoPagamento(const db::Dialect& d, const TFiltroMapa& f) {
    return u"SELECT R.nmTipoForma, R.qtVendasTotalAtiva, R.qtVendasTotalCancelada, R.vlTotal, "
           u"R.vlTotalAtivo, R.vlTotalCancelado, "
           "SUM(R.QtdVendaAtiva) AS QtdVendaAtiva, SUM(R.QtdVendaCancelada) AS QtdVendaCancelada, "
           "SUM(R.vlPlano) AS vlForma, "
           "SUM(R.vlFormaAtivo) AS vlFormaAtivo, SUM(R.vlFormaCancelado) AS vlFormaCancelado, "_s +
           relatorios::Percentual(d, u"SUM(R.vlFormaAtivo)"_s, u"R.vlTotalAtivo"_s) +
           u" AS prAtivo, "_s +
           relatorios::Percentual(d, u"SUM(R.vlFormaCancelado)"_s, u"R.vlTotalCancelado"_s) +
           u" AS prInativo FROM ("_s + blocoResumoPagamento(f, Vendas) + u" UNION ALL "_s +
           blocoResumoPagamento(f, Duplicatas) +
           u") R GROUP BY R.nmTipoForma, R.qtVendasTotalAtiva, R.qtVendasTotalCancelada, "
           u"R.vlTotal, R.vlTotalAtivo, "
           "R.vlTotalCancelado ORDER BY vlForma DESC, R.nmTipoForma, R.vlTotal"_s;
}

void Prepara(db::Query& q, const QString& sql, const TFiltroMapa& f, int idUsuario) {
    q.Close();
    q.Parameters.Clear();
    q.SQL.setText(sql);
    f.Periodo.Vincula(q);
    if (sql.contains(u":usuario"_s)) q.ParamByName(u"usuario"_s).Value = idUsuario;
}

} // namespace mapavendas
