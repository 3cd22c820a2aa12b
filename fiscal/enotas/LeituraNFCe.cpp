/*
 * Reads a sale, or the sale behind an NFC-e row, into a DocumentoNFCe with its customer, payments
 * and items. Both readers run their queries through abre and share pagamentos, which takes the
 * variant to decide on discount and card network. LeCupom also fills lists that run parallel to
 * the items: line totals, local tax rates and prepared IBPT requests. CalculaPercentuais must run
 * after it, because only then do the items get their tax percentage. LeNFCe needs no such second
 * step and returns the document alone.
 */
#include "LeituraNFCe.h"
#include "core/Segredo.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <memory>

namespace enotas {

namespace {

// Binds each pair by parameter name, without the colon, and opens the query before returning it.
// The caller owns the result and must keep it alive while reading rows. A name used twice in the
// SQL is bound under two names, as agora1 and agora2 are in LeCupom.
std::unique_ptr<db::Query> abre(db::Connection& c, const QString& sql,
                                std::initializer_list<std::pair<QString, QVariant>> valores) {
    auto q = std::make_unique<db::Query>(&c);
    q->SQL.setText(sql);
    for (const auto& [k, v] : valores) q->ParamByName(k).Value = v;
    q->Open();
    return q;
}

// For columns where the document needs no difference between NULL and text; opcional is the one to
// use when NULL must stay visible.
QString t(const db::Query& q, const char* campo) {
    return q.FieldByName(QLatin1String(campo)).AsString();
}

// NULL gives an empty optional, while an empty string gives an optional that holds a value.
// Callers rely on this to tell a field that is absent from one that is blank.
std::optional<QString> opcional(const db::Query& q, const char* campo) {
    const db::Field f = q.FieldByName(QLatin1String(campo));
    if (f.IsNull()) return std::nullopt;
    return f.AsString();
}

Currency m(const db::Query& q, const char* campo) {
    return q.FieldByName(QLatin1String(campo)).AsCurrency();
}

// Used for both variants. The form of payment is required, but type, terminal, network and
// discount are left joins, so a cash payment without a terminal still yields a row. The discount
// is joined by sale alone, so the query counts on one discount row per sale at most; a second one
// would repeat every payment. The final order by row id keeps the sequence stable between runs.
const QString SqlPagamentos =
        QStringLiteral("SELECT FP.idVendaFormaPagamento, FP.vlParcela, FP.qtParcela, "
                       "F.dsFormaPagamento, F.dsFormaPagamentoNFCeENotas, "
                       "       T.cdTipoForma, R.cdRede, D.prDesconto "
                       "FROM tbgVendaFormaPagamento FP "
                       "INNER JOIN finFormaPagamento F ON F.idFormaPagamento = FP.idFormaPagamento "
                       "LEFT JOIN finTipoFormaPagamento T ON T.idTipoForma = F.idTipoForma "
                       "LEFT JOIN finMaquineta M ON M.idMaquineta = FP.idMaquineta "
                       "LEFT JOIN finRede R ON R.idRede = M.idRede "
                       "LEFT JOIN finBandeira B ON B.idBandeira = F.idBandeira "
                       "LEFT JOIN segVendaDesconto D ON D.idVenda = FP.idVenda "
                       "WHERE FP.idVenda = :v "
                       "ORDER BY T.cdTipoForma, FP.idVendaFormaPagamento");

// Gives one entry per payment row, in the order of the query. The variant changes two things: the
// coupon gets the released discount and the network code, while the NFC-e gets the plain amounts.
QList<PagamentoDoc> pagamentos(db::Connection& c, int idVenda, Variante v) {
    QList<PagamentoDoc> lista;
    auto q = abre(c, SqlPagamentos, {{QStringLiteral("v"), idVenda}});
    for (; !q->Eof(); q->Next()) {
        PagamentoDoc p;
        p.tipo = opcional(*q, "dsFormaPagamentoNFCeENotas");
        p.descricao = t(*q, "dsFormaPagamento");
        const Currency parcela = m(*q, "vlParcela");
        const int parcelas = q->FieldByName(QStringLiteral("qtParcela")).AsInteger();
        // The row stores one instalment and their number, and the document wants the sum: 3
        // instalments of 50.00 give 150.00. With a discount, the percentage is applied to a single
        // instalment before multiplying, so the sum stays an exact multiple of the discounted
        // instalment.
        Currency valor = parcela * static_cast<int64_t>(parcelas);
        // The coupon carries the payments after the discount the server
        // released for the sale, when there is one.
        if (v == Variante::Cupom && !q->FieldByName(QStringLiteral("prDesconto")).IsNull())
            valor = AplicaPercentual(parcela, m(*q, "prDesconto")) * static_cast<int64_t>(parcelas);
        p.valor = valor;
        if (v == Variante::Cupom) p.cdRede = opcional(*q, "cdRede");
        lista.append(p);
    }
    return lista;
}

} // namespace

// Makes no call to the IBPT service; it only leaves the requests ready in l.pedido, so the slow
// outside calls can happen after the reading is done. The item percentages are not set on return.
LeituraCupom LeCupom(db::Connection& c, int idVenda, const QString& id, bool homologacao,
                     const QDateTime& agora) {
    LeituraCupom l;
    DocumentoNFCe& d = l.documento;
    d.variante = Variante::Cupom;
    d.id = id;
    d.homologacao = homologacao;
    // The nature of the operation comes from one fixed CFOP row, whatever the sale. LeNFCe takes
    // it from the CFOP of the NFC-e row instead.
    d.naturezaOperacao =
            c.scalar(QStringLiteral("SELECT dsCFOP FROM fisCFOP WHERE idCFOP = 261")).toString();
    // Only the value 1 turns the on-line estimate on; CalculaPercentuais uses the local table
    // otherwise.
    l.ibptOnLine =
            c.scalar(QStringLiteral("SELECT vlBoolean FROM tbgParametro WHERE idParametro = 51"))
                    .toInt() == 1;

    d.pagamentos = pagamentos(c, idVenda, Variante::Cupom);

    auto cli = abre(c,
                    QStringLiteral("SELECT P.Tipo, P.nmPessoa, P.dsEmail, P.cdTelefoneC1, "
                                   "P.cdTelefoneC2, P.cdTelefoneFixo, P.cdCPFCNPJ, "
                                   "       P.nnEndereco, P.dsComplemento, E.nmLogradouro, "
                                   "E.nmBairro, E.nmCidade, E.sgEstado, E.cdCEP "
                                   "FROM tbgVenda V "
                                   "INNER JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
                                   "INNER JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
                                   "WHERE V.idVenda = :v"),
                    {{QStringLiteral("v"), idVenda}});
    // The person and address are inner joins, so a sale whose customer has no matching address
    // returns no row at all. The customer then keeps the defaults of ClienteDoc, and the coupon is
    // still read.
    if (!cli->IsEmpty()) {
        ClienteDoc& k = d.cliente;
        k.tipoPessoa = t(*cli, "Tipo");
        k.nome = t(*cli, "nmPessoa");
        k.email = opcional(*cli, "dsEmail");
        // The first number that is not NULL wins, in this order. With C1 NULL and both others
        // filled, C2 is taken and the fixed line is not looked at.
        for (const char* campo : {"cdTelefoneC1", "cdTelefoneC2", "cdTelefoneFixo"}) {
            if (auto fone = opcional(*cli, campo)) {
                k.telefone = fone;
                break;
            }
        }
        k.cpfCnpj = t(*cli, "cdCPFCNPJ");
        k.uf = t(*cli, "sgEstado");
        k.cidade = t(*cli, "nmCidade");
        k.logradouro = t(*cli, "nmLogradouro");
        k.numero = t(*cli, "nnEndereco");
        k.complemento = t(*cli, "dsComplemento");
        k.bairro = t(*cli, "nmBairro");
        k.cep = t(*cli, "cdCEP");
    }

    // Every line of the sale is an item of the coupon; the store of the
    // line's stock row gives the rates and, when it has one, the IBPT token.
    auto it = abre(
            c,
            QStringLiteral("SELECT VP.qtProduto, VP.vlVenda, VP.vlDesconto, P.cdProduto, "
                           "P.cdReferencia, P.dsProduto, P.NCM, P.sgUnidade, "
                           "       O.cdOrigemMercadoria, L.TokenIBPT, L.cdCNPJMatriz, L.sgEstado, "
                           "L.aliqICMS, CF.cdCFOP, "
                           "       CPF.cdCSOSN AS cdCSOSNPF, CPJ.cdCSOSN AS cdCSOSNPJ, "
                           "PIS.cdCSTPIS, COF.cdCSTCOFINS, V.flPessoaFisica, "
                           "       D.prDesconto, "
                           "       (SELECT T.nacionalfederal + T.estadual + T.municipal FROM "
                           "dbIBPT.TabelaIBPT T "
                           "         WHERE T.codigo = P.NCM AND T.idEstado = L.idEstado AND "
                           "T.vigenciainicio <= :agora1 "
                           "           AND T.vigenciafim >= :agora2 ORDER BY T.vigenciainicio DESC "
                           "LIMIT 1) AS prTabela "
                           "FROM tbgVendaProduto VP "
                           "INNER JOIN tbgVenda V ON V.idVenda = VP.idVenda "
                           "INNER JOIN estProdutoLoja PL ON PL.idProdutoLoja = VP.idProdutoLoja "
                           "INNER JOIN tbgProduto P ON P.idProduto = PL.idProduto "
                           "LEFT JOIN fisOrigemMercadoria O ON O.idOrigemMercadoria = "
                           "P.idOrigemMercadoria "
                           "LEFT JOIN vwLoja L ON L.idLoja = PL.idLoja "
                           "LEFT JOIN fisCFOP CF ON CF.cdCFOP = '5102' "
                           "LEFT JOIN fisCSOSN CPF ON CPF.idCSOSN = CF.idCSOSNPF "
                           "LEFT JOIN fisCSOSN CPJ ON CPJ.idCSOSN = CF.idCSOSNPJ "
                           "LEFT JOIN fisCSTPIS PIS ON PIS.idCSTPIS = CF.idCSTPIS "
                           "LEFT JOIN fisCSTCOFINS COF ON COF.idCSTCOFINS = CF.idCSTCOFINS "
                           "LEFT JOIN segVendaDesconto D ON D.idVenda = V.idVenda "
                           "WHERE VP.idVenda = :v "
                           "ORDER BY VP.idVendaProduto"),
            {{QStringLiteral("v"), idVenda},
             {QStringLiteral("agora1"), agora},
             {QStringLiteral("agora2"), agora}});
    // Each turn appends exactly once to itens, totalLinha, taxaTabela and pedido.
    // CalculaPercentuais pairs them by index, so a line skipped in one list would shift the taxes
    // of all later items.
    for (; !it->Eof(); it->Next()) {
        ItemDoc i;
        i.cfop = t(*it, "cdCFOP");
        i.codigo = t(*it, "cdReferencia");
        i.descricao = t(*it, "dsProduto");
        i.ncm = t(*it, "NCM");
        i.quantidade = Currency::fromInt(it->FieldByName(QStringLiteral("qtProduto")).AsInteger());
        i.unidade = t(*it, "sgUnidade");
        i.valorUnitario = m(*it, "vlVenda");
        // Quantity is read as a whole number here and above, so 3 units at 10.00 give 30.00 with
        // no fractional quantity involved.
        const Currency bruto =
                i.valorUnitario *
                static_cast<int64_t>(it->FieldByName(QStringLiteral("qtProduto")).AsInteger());
        const Currency desconto = m(*it, "vlDesconto");
        Currency total = bruto;
        i.descontos = desconto;
        if (!it->FieldByName(QStringLiteral("prDesconto")).IsNull()) {
            const Currency pr = m(*it, "prDesconto");
            total = AplicaPercentual(bruto - desconto, pr);
            i.descontos = total + desconto;
        }
        // The query brings both CSOSN codes of CFOP 5102, and the sale's customer decides between
        // them: flag 1 takes the code for a natural person, another value the one for a company.
        i.csosn = it->FieldByName(QStringLiteral("flPessoaFisica")).AsInteger() == 1
                          ? t(*it, "cdCSOSNPF")
                          : t(*it, "cdCSOSNPJ");
        i.origem = t(*it, "cdOrigemMercadoria");
        i.aliquotaICMS = m(*it, "aliqICMS");
        i.cstPis = t(*it, "cdCSTPIS");
        i.cstCofins = t(*it, "cdCSTCOFINS");
        d.itens.append(i);
        l.totalLinha.append(total);
        // The subquery adds the federal, state and municipal rates for the item's NCM in the
        // store's state. Among the rows valid at agora it takes the one that started last, so
        // overlapping tables still give one rate.
        l.taxaTabela.append(m(*it, "prTabela"));
        // Stays empty when the store has no token, and is appended even then to keep the lists
        // aligned.
        std::optional<PedidoIBPT> pedido;
        const QVariant token = it->FieldByName(QStringLiteral("TokenIBPT")).Value();
        // Checked before opening, so Segredo::Abre is called only with a stored value that is
        // neither NULL nor empty.
        if (!token.isNull() && !token.toString().isEmpty()) {
            PedidoIBPT p;
            p.token = Segredo::Abre(token).trimmed();
            p.cnpj = t(*it, "cdCNPJMatriz").trimmed();
            p.ncm = i.ncm.trimmed();
            p.uf = t(*it, "sgEstado").trimmed();
            p.descricao = i.descricao.trimmed();
            p.gtin = t(*it, "cdProduto").trimmed();
            // The same total goes to the service and to totalLinha, so the tax that comes back is
            // divided by the amount it was estimated for.
            p.valor = total;
            // A second check, because the opened token may be blank once trimmed. Such an item
            // falls back to the local table instead of asking with no token.
            if (!p.token.isEmpty()) pedido = p;
        }
        l.pedido.append(pedido);
    }
    return l;
}

// Works on the lists LeCupom filled and changes only the percentage of each item. An exception
// stops the loop, leaving the earlier items filled and the later ones not, so the coupon should
// not be used after one.
void CalculaPercentuais(LeituraCupom& l, const ConsultaIBPTFn& consulta) {
    for (qsizetype k = 0; k < l.documento.itens.size(); ++k) {
        ItemDoc& i = l.documento.itens[k];
        if (l.ibptOnLine && l.pedido[k]) {
            // Tested only once an item really needs the service: a coupon that lives on the local
            // table can pass an empty function. Thrown outside the try block, so the prefix is not
            // added twice.
            if (!consulta)
                throw ivelo::Exception(
                        QStringLiteral("Erro no IBPT: \r\rConsulta do IBPT indisponível."));
            ImpostoIBPT imposto;
            try {
                // A copy, so the change to the description below does not reach the request kept
                // in l.pedido.
                PedidoIBPT p = *l.pedido[k];
                // The service takes the description in its address, where a
                // slash would read as another path segment.
                p.descricao.replace(QLatin1Char('/'), QLatin1Char('.'));
                imposto = consulta(p);
            } catch (const std::exception& e) {
                throw ivelo::Exception(QStringLiteral("Erro no IBPT: \r\r") +
                                       ivelo::exceptionMessage(e));
            }
            // The service answers with amounts, while the document carries a percentage: 1.20 +
            // 0.60 + 0.20 on a line total of 10.00 is 20 percent. The local rates in the other
            // branch are percentages already.
            i.percentual = Percentual(imposto.vlNacional + imposto.vlEstadual + imposto.vlMunicipal,
                                      l.totalLinha[k]);
        } else {
            i.percentual = l.taxaTabela[k];
        }
    }
}

// Starts from the NFC-e row and reaches the sale through it. Unlike the coupon, it leaves out the
// released discount, the network code, the ICMS rate and the tax percentage.
DocumentoNFCe LeNFCe(db::Connection& c, int idNFC, const QString& id, bool homologacao) {
    DocumentoNFCe d;
    d.variante = Variante::NFCe;
    d.id = id;
    d.homologacao = homologacao;
    auto row =
            abre(c, QStringLiteral("SELECT idVenda FROM fisNotaFiscalConsumidor WHERE idNFC = :n"),
                 {{QStringLiteral("n"), idNFC}});
    // Without an NFC-e row the sale id is 0, which is then bound in the payments query instead of
    // stopping here.
    const int idVenda =
            row->IsEmpty() ? 0 : row->FieldByName(QStringLiteral("idVenda")).AsInteger();

    // Store and sender CFOP add no columns, but as inner joins they still decide whether a row
    // comes back. One missing link in the chain leaves the whole header empty.
    auto cab = abre(
            c,
            QStringLiteral("SELECT C.dsCFOP, P.flPessoaFisica, P.nmPessoa, P.dsEmail, P.cdCPFCNPJ, "
                           "P.cdTelefoneFixo, P.nnEndereco, "
                           "       P.dsComplemento, E.nmLogradouro, E.nmBairro, E.nmCidade, "
                           "E.sgEstado, E.cdCEP "
                           "FROM fisNotaFiscalConsumidor N "
                           "INNER JOIN tbgVenda V ON V.idVenda = N.idVenda "
                           "INNER JOIN vwLoja L ON L.idLoja = V.idLoja "
                           "INNER JOIN vwPessoa P ON P.idPessoa = V.idPessoa "
                           "INNER JOIN vwEndereco E ON E.idLogradouro = P.idLogradouro "
                           "INNER JOIN fisCFOP C ON C.idCFOP = N.idCFOP "
                           "INNER JOIN fisRemetenteCFOP R ON R.idRemetenteCFOP = C.idRemetenteCFOP "
                           "WHERE N.idNFC = :n"),
            {{QStringLiteral("n"), idNFC}});
    // Kept outside the block because the item loop needs it to choose the CSOSN.
    bool fisica = false;
    if (!cab->IsEmpty()) {
        d.naturezaOperacao = t(*cab, "dsCFOP");
        ClienteDoc& k = d.cliente;
        fisica = cab->FieldByName(QStringLiteral("flPessoaFisica")).AsInteger() == 1;
        k.tipoPessoa = fisica ? QStringLiteral("F") : QStringLiteral("J");
        k.nome = t(*cab, "nmPessoa");
        // Email and phone are read as plain text here, so NULL is not kept apart as it is in
        // LeCupom, and only the fixed line is considered.
        k.email = t(*cab, "dsEmail");
        k.cpfCnpj = t(*cab, "cdCPFCNPJ");
        k.telefone = t(*cab, "cdTelefoneFixo");
        k.uf = t(*cab, "sgEstado");
        k.cidade = t(*cab, "nmCidade");
        k.logradouro = t(*cab, "nmLogradouro");
        k.numero = t(*cab, "nnEndereco");
        k.complemento = t(*cab, "dsComplemento");
        k.bairro = t(*cab, "nmBairro");
        k.cep = t(*cab, "cdCEP");
    } else {
        // Agrees with fisica being false, so the customer type and the CSOSN of the items do not
        // contradict each other.
        d.cliente.tipoPessoa = QStringLiteral("J");
    }

    d.pagamentos = pagamentos(c, idVenda, Variante::NFCe);

    auto it = abre(
            c,
            QStringLiteral("SELECT VP.qtProduto, VP.vlVenda, VP.vlDesconto, P.cdReferencia, "
                           "P.dsProduto, P.NCM, P.sgUnidade, "
                           "       O.cdOrigemMercadoria, CF.cdCFOP, CPF.cdCSOSN AS cdCSOSNPF, "
                           "CPJ.cdCSOSN AS cdCSOSNPJ, "
                           "       PIS.cdCSTPIS, COF.cdCSTCOFINS "
                           "FROM fisNotaFiscalConsumidor N "
                           "INNER JOIN tbgVendaProduto VP ON VP.idVenda = N.idVenda "
                           "INNER JOIN estProdutoLoja PL ON PL.idProdutoLoja = VP.idProdutoLoja "
                           "INNER JOIN tbgProduto P ON P.idProduto = PL.idProduto "
                           "LEFT JOIN fisOrigemMercadoria O ON O.idOrigemMercadoria = "
                           "P.idOrigemMercadoria "
                           "LEFT JOIN fisCFOP CF ON CF.idCFOP = N.idCFOP "
                           "LEFT JOIN fisCSOSN CPF ON CPF.idCSOSN = CF.idCSOSNPF "
                           "LEFT JOIN fisCSOSN CPJ ON CPJ.idCSOSN = CF.idCSOSNPJ "
                           "LEFT JOIN fisCSTPIS PIS ON PIS.idCSTPIS = CF.idCSTPIS "
                           "LEFT JOIN fisCSTCOFINS COF ON COF.idCSTCOFINS = CF.idCSTCOFINS "
                           "WHERE N.idNFC = :n "
                           "ORDER BY VP.idVendaProduto"),
            {{QStringLiteral("n"), idNFC}});
    // The CFOP and the tax codes derived from it come from the NFC-e row, so they are the same for
    // every item. The line discount is passed on as stored.
    for (; !it->Eof(); it->Next()) {
        ItemDoc i;
        i.cfop = t(*it, "cdCFOP");
        i.codigo = t(*it, "cdReferencia");
        i.descricao = t(*it, "dsProduto");
        i.ncm = t(*it, "NCM");
        i.quantidade = Currency::fromInt(it->FieldByName(QStringLiteral("qtProduto")).AsInteger());
        i.unidade = t(*it, "sgUnidade");
        i.valorUnitario = m(*it, "vlVenda");
        i.descontos = m(*it, "vlDesconto");
        i.csosn = fisica ? t(*it, "cdCSOSNPF") : t(*it, "cdCSOSNPJ");
        i.origem = t(*it, "cdOrigemMercadoria");
        i.cstPis = t(*it, "cdCSTPIS");
        i.cstCofins = t(*it, "cdCSTCOFINS");
        d.itens.append(i);
    }
    return d;
}

} // namespace enotas
